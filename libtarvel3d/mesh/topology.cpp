/*
 * Answers adjacency queries from the record's vertex-to-triangle table, rebuilding it first when
 * it is stale. Returned lists live in buffers the record owns and stay valid only until the next
 * query that writes the same buffer. Mark stamps keep each vertex or triangle to one entry without
 * clearing the marks between queries.
 */
#include "mesh/triangle_mesh_context.h"
#include "tarvel3d/triangle_mesh.h"

namespace {

// A query that cannot build its table, stamp or buffer answers "nothing"
// rather than a partial list a caller would take as complete.
int* NoResult(int* count) {
  if (count != nullptr) *count = 0;
  return nullptr;
}

// A query that succeeds answers a list, an empty one too, so that null
// means a failure alone.
int* Answer(int32_t*& buffer, int32_t& capacity, int32_t n, int* count) {
  // A buffer never made yet gets one entry, so even an empty answer comes back non-null.
  if (buffer == nullptr && !GrowIntBuffer(buffer, capacity, 1)) return NoResult(count);
  if (count != nullptr) *count = n;
  return buffer;
}

}  // namespace

int* TriangleMesh::GetTriangles(int vertex, int* count) {
  TriangleMeshContext* c = MeshRecord(context_);
  if (c == nullptr || !EnsureVertexTriangleTable(c)) return NoResult(count);
  // While innerQuery is set the list goes to innerBuffer, leaving a list the caller holds in
  // resultBuffer intact.
  int32_t*& buffer = c->innerQuery ? c->innerBuffer : c->resultBuffer;
  int32_t& capacity = c->innerQuery ? c->innerCapacity : c->resultCapacity;
  int32_t n = 0;
  if (!AppendVertexTriangles(c, vertex, buffer, capacity, n)) return NoResult(count);
  return Answer(buffer, capacity, n, count);
}

int* TriangleMesh::GetNeighborPoints(int vertex, int* count) {
  TriangleMeshContext* c = MeshRecord(context_);
  if (c == nullptr || !EnsureVertexTriangleTable(c) || !RequestMarkStamp(c)) return NoResult(count);
  const int16_t stamp = c->markStamp;
  int32_t n = 0;
  bool ok = true;
  ForEachVertexTriangle(c, vertex, [&](int32_t t) {
    // Each triangle of the chain holds the vertex, so it adds at most two.
    if (!ok || (n + 2 > c->resultCapacity && !GrowIntBuffer(c->resultBuffer, c->resultCapacity, n + 2))) {
      ok = false;
      return;
    }
    const Index3i& tri = c->triangles[t];
    for (int32_t w : {tri.a, tri.b, tri.c}) {
      if (w == vertex || !IsMeshIndex(w, c->vertexCapacity) || c->marks[w] == stamp) continue;
      c->marks[w] = stamp;
      c->resultBuffer[n++] = w;
    }
  });
  if (!ok) return NoResult(count);
  return Answer(c->resultBuffer, c->resultCapacity, n, count);
}

int TriangleMesh::GetNeighborTriangle(int triangle, int edge) {
  TriangleMeshContext* c = MeshRecord(context_);
  if (c == nullptr || !IsMeshIndex(triangle, c->triangleCount)) return -1;
  const Index3i tri = c->triangles[triangle];
  // Edge 1 runs from a to b, edge 2 from b to c, and any other value means c to a.
  int32_t start = tri.c, end = tri.a;
  if (edge == 1) {
    start = tri.a;
    end = tri.b;
  } else if (edge == 2) {
    start = tri.b;
    end = tri.c;
  }
  const bool wasInner = c->innerQuery;
  // GetTriangles then fills innerBuffer, so the caller's result list survives; the previous flag
  // is restored for nested use. On failure n is 0 and no neighbour is found.
  c->innerQuery = true;
  int n = 0;
  const int* listed = GetTriangles(start, &n);
  c->innerQuery = wasInner;
  for (int i = 0; i < n; ++i) {
    // The first other triangle in start's list that also holds end shares the edge; when several
    // share it, table order decides.
    if (listed[i] != triangle && TriangleHasCorner(c->triangles[listed[i]], end)) return listed[i];
  }
  return -1;
}

int* TriangleMesh::GetTrianglesOnTriangle(int triangle, int* count) {
  TriangleMeshContext* c = MeshRecord(context_);
  if (c == nullptr || !IsMeshIndex(triangle, c->triangleCount) || !EnsureVertexTriangleTable(c) ||
      !RequestMarkStamp(c)) {
    return NoResult(count);
  }
  int32_t*& buffer = c->innerQuery ? c->innerBuffer : c->resultBuffer;
  int32_t& capacity = c->innerQuery ? c->innerCapacity : c->resultCapacity;
  const int16_t stamp = c->markStamp;
  // Marking the triangle itself keeps it out of its own list.
  c->marks[triangle] = stamp;
  int32_t n = 0;
  bool ok = true;
  const Index3i tri = c->triangles[triangle];
  for (int32_t corner : {tri.a, tri.b, tri.c}) {
    ForEachVertexTriangle(c, corner, [&](int32_t t) {
      if (!ok || c->marks[t] == stamp) return;
      if (n >= capacity && !GrowIntBuffer(buffer, capacity, static_cast<int64_t>(n) + 1)) {
        ok = false;
        return;
      }
      c->marks[t] = stamp;
      buffer[n++] = t;
    });
  }
  if (!ok) return NoResult(count);
  return Answer(buffer, capacity, n, count);
}
