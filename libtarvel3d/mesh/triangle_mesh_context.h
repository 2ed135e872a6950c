#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>

#include "tarvel3d/triangle_mesh.h"
#include "tarvel3d/types.h"

// Ring buffer of triangle indices for the breadth-first walk. head == tail
// means empty; failed is set when a growth of items failed (the walk then
// missed triangles and must not be trusted to have seen a whole piece).
struct TriangleQueue {
  int32_t* items;
  int32_t capacity;
  int32_t head;
  int32_t tail;
  int32_t failed;
};

// The private record behind TriangleMesh. Every per-vertex array that exists
// has vertexCapacity entries; the context owns every array.
struct TriangleMeshContext {
  int32_t vertexCount;
  int32_t triangleCount;
  Point3f* vertices;
  int32_t vertexCapacity;
  Point3f* normals;
  Point2f* texcoords;
  ColorRGB* colors;
  uint8_t* boundaryLabels;
  Index3i* triangles;
  int32_t triangleCapacity;
  // Blocks of 7 ints (six triangle slots and a link) per vertex, overflow
  // blocks after the home blocks; vertexTrianglesUsed == 0 means stale.
  // Only the first vertexTriangleHomes vertices have a home block: every
  // vertex a listed triangle uses lies below it, the others have no triangles.
  int32_t* vertexTriangles;
  int32_t vertexTrianglesSize;
  int32_t vertexTrianglesUsed;
  int32_t vertexTriangleHomes;
  // Visit stamps; markStamp == -1 means the next request clears the marks.
  int16_t* marks;
  int32_t markCount;
  int16_t markStamp;
  int32_t* resultBuffer;
  int32_t resultCapacity;
  int32_t* innerBuffer;
  int32_t innerCapacity;
  TriangleQueue* searchQueue;
  uint8_t* visitedBits;
  int32_t visitedBytes;
  bool innerQuery;
};

// The record behind a mesh's handle pointer.
inline TriangleMeshContext* MeshRecord(void* context) { return static_cast<TriangleMeshContext*>(context); }

// True when i is an index into the first count entries.
inline bool IsMeshIndex(int32_t i, int32_t count) {
  return static_cast<uint32_t>(i) < static_cast<uint32_t>(count);
}

inline bool TriangleHasCorner(const Index3i& t, int32_t v) { return t.a == v || t.b == v || t.c == v; }

// Every array of a context is allocated and released through these two, so a
// context built by one part of the library can be released by any other.
// AllocateMeshArray returns null for a negative count or when memory is short.
template <typename T>
T* AllocateMeshArray(int64_t n) {
  if (n < 0) return nullptr;
  return new (std::nothrow) T[static_cast<size_t>(n)];
}

template <typename T>
void ReleaseMeshArray(T*& array) {
  delete[] array;
  array = nullptr;
}

// A new context as a fresh mesh has it (zeroed, markStamp -1, result buffers
// of 1000 ints); null when memory is short even for the record. DestroyMeshContext releases
// everything the context owns and the context itself.
TriangleMeshContext* CreateMeshContext();
void DestroyMeshContext(TriangleMeshContext* context);

// Makes target an independent deep copy of source (target's arrays are
// released first); false when memory ran short, target is then left cleared
// with markStamp -1.
bool CopyMeshContext(TriangleMeshContext* target, const TriangleMeshContext* source);

// Releases everything the context owns and zeroes it.
void ClearMeshContext(TriangleMeshContext* context);

// RemoveIsolatedPoints telling a failure (-1, nothing removed: memory ran
// short) from a mesh without isolated vertices (0).
int RemoveIsolatedVertices(TriangleMesh* mesh);

// Marks the vertex-to-triangle table stale; the next adjacency query rebuilds it.
inline void MarkTableStale(TriangleMeshContext* context) { context->vertexTrianglesUsed = 0; }

// Capacity growth. Each grows to max(2 x capacity, minimum) keeping the
// content, and leaves the context unchanged when memory is short (false).
bool GrowVertexArrays(TriangleMeshContext* context, int64_t minimum);
bool GrowTriangleArray(TriangleMeshContext* context, int64_t minimum);
bool GrowIntBuffer(int32_t*& buffer, int32_t& capacity, int64_t minimum);

// Builds the vertex-to-triangle table; false when it cannot be allocated
// (the table is then absent and stays stale). EnsureVertexTriangleTable builds
// only when stale.
bool BuildVertexTriangleTable(TriangleMeshContext* context);
bool EnsureVertexTriangleTable(TriangleMeshContext* context);

// Enters the triangles from firstTriangle on into a table that was current,
// with used ints in use, for the triangles before them at the present
// vertexCapacity; the lists come out as a rebuild would make them. True when
// the table is current again, false (stale) when its blocks ran out or a new
// triangle uses a vertex without a home block. Lets a few triangles or
// vertices appended to a large mesh skip the full rebuild.
bool ExtendVertexTriangleTable(TriangleMeshContext* context, int32_t used, int32_t firstTriangle);

// Starts a new visit pass: advances markStamp, clearing the marks when the
// stamp wraps to 0 or the marks do not cover the vertices and triangles in
// use and the table's home vertices. False when the marks cannot be
// allocated.
bool RequestMarkStamp(TriangleMeshContext* context);

// Layout of the vertex-to-triangle table: per block six triangle slots, then
// the int index of the vertex's next block; -1 ends a list or a chain.
constexpr int32_t kTableBlockInts = 7;
constexpr int32_t kTableSlots = 6;
constexpr int32_t kTableEmpty = -1;

// Calls visit(t) for every triangle t in vertex v's chain, in table order.
// The table must be current; a vertex outside the table has no triangles.
template <typename Visit>
void ForEachVertexTriangle(const TriangleMeshContext* context, int32_t v, Visit&& visit) {
  if (!IsMeshIndex(v, context->vertexTriangleHomes)) return;
  const int32_t* table = context->vertexTriangles;
  int32_t block = kTableBlockInts * v;
  for (;;) {
    for (int32_t s = 0; s < kTableSlots; ++s) {
      const int32_t t = table[block + s];
      if (t == kTableEmpty) return;
      visit(t);
    }
    block = table[block + kTableSlots];
    if (block == kTableEmpty) return;
  }
}

// Appends a vertex's triangles (in table order) to buffer from entry count on,
// growing it as needed; count is advanced. The table must be current. False
// when the buffer cannot grow (count then holds what fitted).
bool AppendVertexTriangles(const TriangleMeshContext* context, int32_t vertex, int32_t*& buffer,
                           int32_t& capacity, int32_t& count);

// Queue of the walk. CreateTriangleQueue returns a queue with failed = 1 and
// no items when they cannot be allocated (null when even the record cannot).
// PushTriangle appends x; when the ring is full and cannot grow, the push is
// undone, failed is set and false is returned.
TriangleQueue* CreateTriangleQueue(int32_t capacity);
void DestroyTriangleQueue(TriangleQueue*& queue);
bool PushTriangle(TriangleQueue* queue, int32_t x);

// True when the current walk of this mesh missed triangles because its queue
// could not grow or the table could not be built. SearchEnd answers the same
// (as false) when it releases the walk.
inline bool WalkFailed(const TriangleMeshContext* context) {
  return context->searchQueue != nullptr && context->searchQueue->failed != 0;
}
