#include <algorithm>
#include <limits>

#include "mesh/triangle_mesh_context.h"

namespace {

constexpr int32_t kBlockInts = kTableBlockInts;
constexpr int32_t kSlotsPerBlock = kTableSlots;
constexpr int32_t kEmpty = kTableEmpty;
// First table size is home vertices x 1.2 blocks; every overflow retries with
// the factor times 1.2 again. Kept in 32-bit floats so table sizes do not
// depend on the compiler's choice of precision.
constexpr float kTableGrowth = 1.2f;
// Home blocks for the vertices in use and room beyond them: vertices that
// hole filling appends (up to a few thousand per hole) are then entered
// without a full rebuild, and a mesh that keeps growing is rebuilt only each
// time it doubles. A mesh with far more capacity than vertices (the scan's
// extraction) does not pay for all of it.
constexpr int64_t kHomeRoomFactor = 2;
constexpr int64_t kHomeRoomVertices = 4096;

enum class Fill { kDone, kOverflow };

// Enters triangle t into vertex v's chain at its first free slot.
Fill Enter(int32_t* table, int32_t size, int32_t& nextFree, int32_t v, int32_t t) {
  int32_t block = kBlockInts * v;
  for (;;) {
    for (int32_t s = 0; s < kSlotsPerBlock; ++s) {
      if (table[block + s] == kEmpty) {
        table[block + s] = t;
        return Fill::kDone;
      }
    }
    const int32_t link = table[block + kSlotsPerBlock];
    if (link != kEmpty) {
      block = link;
      continue;
    }
    if (nextFree == size) return Fill::kOverflow;
    table[block + kSlotsPerBlock] = nextFree;
    table[nextFree] = t;
    nextFree += kBlockInts;
    return Fill::kDone;
  }
}

// The vertices that get a home block: the vertices in use and every vertex a
// triangle names, with room, within the capacity.
int32_t HomeVertices(const TriangleMeshContext* context) {
  // For most meshes the room past the vertices in use reaches the capacity
  // already, whatever corners the triangles name: no pass over them.
  if (kHomeRoomFactor * context->vertexCount + kHomeRoomVertices >= context->vertexCapacity) {
    return context->vertexCapacity;
  }
  int32_t highest = context->vertexCount;
  for (int32_t t = 0; t < context->triangleCount; ++t) {
    const Index3i& tri = context->triangles[t];
    for (int32_t v : {tri.a, tri.b, tri.c}) {
      if (IsMeshIndex(v, context->vertexCapacity) && v >= highest) highest = v + 1;
    }
  }
  const int64_t room = kHomeRoomFactor * highest + kHomeRoomVertices;
  return static_cast<int32_t>(std::min<int64_t>(room, context->vertexCapacity));
}

}  // namespace

bool BuildVertexTriangleTable(TriangleMeshContext* context) {
  MarkTableStale(context);
  context->vertexTriangleHomes = 0;
  const int32_t homes = HomeVertices(context);
  const int64_t homeInts = static_cast<int64_t>(kBlockInts) * homes;
  if (homeInts > std::numeric_limits<int32_t>::max()) return false;
  float factor = kTableGrowth;
  for (;;) {
    if (context->vertexTriangles == nullptr || context->vertexTrianglesSize < homeInts) {
      ReleaseMeshArray(context->vertexTriangles);
      context->vertexTrianglesSize = 0;
      const int64_t blocks = static_cast<int64_t>(static_cast<float>(homes) * factor);
      const int64_t size = std::max(blocks * kBlockInts, homeInts);
      if (size > std::numeric_limits<int32_t>::max()) return false;
      context->vertexTriangles = AllocateMeshArray<int32_t>(size);
      if (context->vertexTriangles == nullptr) return false;
      context->vertexTrianglesSize = static_cast<int32_t>(size);
    }
    int32_t* table = context->vertexTriangles;
    const int32_t size = context->vertexTrianglesSize;
    std::fill(table, table + size, kEmpty);
    int32_t nextFree = static_cast<int32_t>(homeInts);
    bool overflow = false;
    for (int32_t t = 0; t < context->triangleCount && !overflow; ++t) {
      const Index3i& tri = context->triangles[t];
      for (int32_t v : {tri.a, tri.b, tri.c}) {
        // An index outside the arrays would write outside the table; such a
        // corner is left out rather than trusted.
        if (!IsMeshIndex(v, context->vertexCapacity)) continue;
        if (Enter(table, size, nextFree, v, t) == Fill::kOverflow) {
          overflow = true;
          break;
        }
      }
    }
    if (!overflow) {
      context->vertexTrianglesUsed = nextFree;
      context->vertexTriangleHomes = homes;
      return true;
    }
    ReleaseMeshArray(context->vertexTriangles);
    context->vertexTrianglesSize = 0;
    factor *= kTableGrowth;
  }
}

bool ExtendVertexTriangleTable(TriangleMeshContext* context, int32_t used, int32_t firstTriangle) {
  MarkTableStale(context);
  const int32_t homes = context->vertexTriangleHomes;
  if (context->vertexTriangles == nullptr || used < static_cast<int64_t>(kBlockInts) * homes ||
      used > context->vertexTrianglesSize) {
    return false;
  }
  int32_t nextFree = used;
  for (int32_t t = std::max(firstTriangle, 0); t < context->triangleCount; ++t) {
    const Index3i& tri = context->triangles[t];
    for (int32_t v : {tri.a, tri.b, tri.c}) {
      if (!IsMeshIndex(v, context->vertexCapacity)) continue;
      if (!IsMeshIndex(v, homes)) return false;
      if (Enter(context->vertexTriangles, context->vertexTrianglesSize, nextFree, v, t) == Fill::kOverflow) {
        return false;
      }
    }
  }
  context->vertexTrianglesUsed = nextFree;
  return true;
}

bool EnsureVertexTriangleTable(TriangleMeshContext* context) {
  if (context->vertexTrianglesUsed != 0 && context->vertexTriangles != nullptr) return true;
  return BuildVertexTriangleTable(context);
}

bool AppendVertexTriangles(const TriangleMeshContext* context, int32_t vertex, int32_t*& buffer,
                           int32_t& capacity, int32_t& count) {
  bool ok = true;
  ForEachVertexTriangle(context, vertex, [&](int32_t t) {
    if (!ok) return;
    if (count >= capacity && !GrowIntBuffer(buffer, capacity, static_cast<int64_t>(count) + 1)) {
      ok = false;
      return;
    }
    buffer[count++] = t;
  });
  return ok;
}
