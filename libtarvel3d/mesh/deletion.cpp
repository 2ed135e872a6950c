/*
 * Deletes vertices or triangles by index list and compacts the arrays in place, keeping the order
 * of what stays. Both deletions first mark the doomed entries with a fresh mark stamp in the
 * shared marks array, so repeated or out-of-range indices cost nothing, and then mark the
 * vertex-to-triangle table stale. Deleting vertices also drops every triangle with a removed or
 * out-of-range corner and renumbers the rest. RemoveIsolatedVertices passes it the vertices that
 * no triangle uses.
 */
#include <algorithm>
#include <memory>

#include "mesh/triangle_mesh_context.h"
#include "tarvel3d/triangle_mesh.h"

namespace {

// Moves the entries whose mark differs from stamp down, in order.
template <typename T>
void CompactUnmarked(T* array, int32_t count, const int16_t* marks, int16_t stamp) {
  // An absent optional array is skipped, and marks must cover count entries.
  if (array == nullptr) return;
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (marks[i] != stamp) array[kept++] = array[i];
  }
}

}  // namespace

bool TriangleMesh::DeletePoints(int* indices, int n) {
  TriangleMeshContext* c = MeshRecord(context_);
  if (c == nullptr || n < 0 || (n > 0 && indices == nullptr)) return false;
  std::unique_ptr<int32_t[]> map(AllocateMeshArray<int32_t>(c->vertexCount));
  if (map == nullptr || !RequestMarkStamp(c)) return false;
  const int16_t stamp = c->markStamp;
  // A vertex listed twice is removed once: the count drops by the distinct
  // vertices, not by the length of the list.
  int32_t removed = 0;
  for (int i = 0; i < n; ++i) {
    const int32_t v = indices[i];
    if (!IsMeshIndex(v, c->vertexCount) || c->marks[v] == stamp) continue;
    c->marks[v] = stamp;
    ++removed;
  }
  const int32_t oldCount = c->vertexCount;
  // Border labels are raised while the indices are still the old ones, before any array is
  // compacted.
  if (c->boundaryLabels != nullptr) {
    // Corners that shared a triangle with a removed vertex now lie on the
    // border. One pass over the triangles finds them without the table.
    for (int32_t t = 0; t < c->triangleCount; ++t) {
      const Index3i& tri = c->triangles[t];
      const bool touches = (IsMeshIndex(tri.a, oldCount) && c->marks[tri.a] == stamp) ||
                           (IsMeshIndex(tri.b, oldCount) && c->marks[tri.b] == stamp) ||
                           (IsMeshIndex(tri.c, oldCount) && c->marks[tri.c] == stamp);
      if (!touches) continue;
      for (int32_t w : {tri.a, tri.b, tri.c}) {
        if (IsMeshIndex(w, oldCount)) c->boundaryLabels[w] = 1;
      }
    }
    CompactUnmarked(c->boundaryLabels, oldCount, c->marks, stamp);
  }
  CompactUnmarked(c->vertices, oldCount, c->marks, stamp);
  CompactUnmarked(c->normals, oldCount, c->marks, stamp);
  CompactUnmarked(c->colors, oldCount, c->marks, stamp);
  CompactUnmarked(c->texcoords, oldCount, c->marks, stamp);
  MarkTableStale(c);
  int32_t next = 0;
  // Example: with 5 vertices of which 1 and 3 are removed, map becomes 0, -1, 1, -1, 2.
  for (int32_t v = 0; v < oldCount; ++v) map[v] = c->marks[v] == stamp ? -1 : next++;
  int32_t kept = 0;
  for (int32_t t = 0; t < c->triangleCount; ++t) {
    const Index3i& tri = c->triangles[t];
    // A triangle with a corner outside the old range is dropped as well, even when it names no
    // removed vertex.
    if (!IsMeshIndex(tri.a, oldCount) || !IsMeshIndex(tri.b, oldCount) || !IsMeshIndex(tri.c, oldCount))
      continue;
    const Index3i renumbered{map[tri.a], map[tri.b], map[tri.c]};
    if (renumbered.a < 0 || renumbered.b < 0 || renumbered.c < 0) continue;
    c->triangles[kept++] = renumbered;
  }
  c->triangleCount = kept;
  c->vertexCount = oldCount - removed;
  return true;
}

bool TriangleMesh::DeleteTriangles(int* indices, int n) {
  TriangleMeshContext* c = MeshRecord(context_);
  if (c == nullptr || n < 0 || (n > 0 && indices == nullptr) || !RequestMarkStamp(c)) return false;
  const int16_t stamp = c->markStamp;
  for (int i = 0; i < n; ++i) {
    const int32_t t = indices[i];
    if (!IsMeshIndex(t, c->triangleCount)) continue;
    // The corners of a deleted triangle lose a neighbour, so they are labelled border vertices,
    // but labels are only kept up when the label array exists.
    if (c->boundaryLabels != nullptr) {
      const Index3i& tri = c->triangles[t];
      for (int32_t w : {tri.a, tri.b, tri.c}) {
        if (IsMeshIndex(w, c->vertexCount)) c->boundaryLabels[w] = 1;
      }
    }
    // Marking is idempotent, so a triangle listed twice is removed once.
    c->marks[t] = stamp;
  }
  MarkTableStale(c);
  int32_t kept = 0;
  for (int32_t t = 0; t < c->triangleCount; ++t) {
    if (c->marks[t] != stamp) c->triangles[kept++] = c->triangles[t];
  }
  c->triangleCount = kept;
  return true;
}

// A failure (-1) reads as 0 here, the same as nothing removed, while RemoveIsolatedVertices keeps
// the two apart.
int TriangleMesh::RemoveIsolatedPoints() { return std::max(RemoveIsolatedVertices(this), 0); }

int RemoveIsolatedVertices(TriangleMesh* mesh) {
  TriangleMeshContext* c = MeshRecord(mesh->GetContext());
  if (c == nullptr) return -1;
  std::unique_ptr<uint8_t[]> isolated(AllocateMeshArray<uint8_t>(c->vertexCount));
  if (isolated == nullptr) return -1;
  for (int32_t v = 0; v < c->vertexCount; ++v) isolated[v] = 1;
  for (int32_t t = 0; t < c->triangleCount; ++t) {
    const Index3i& tri = c->triangles[t];
    for (int32_t w : {tri.a, tri.b, tri.c}) {
      if (IsMeshIndex(w, c->vertexCount)) isolated[w] = 0;
    }
  }
  int32_t count = 0;
  for (int32_t v = 0; v < c->vertexCount; ++v) count += isolated[v];
  // When nothing is isolated, no list is made and DeletePoints is not called.
  if (count == 0) return 0;
  std::unique_ptr<int32_t[]> list(AllocateMeshArray<int32_t>(count));
  if (list == nullptr) return -1;
  int32_t n = 0;
  for (int32_t v = 0; v < c->vertexCount; ++v) {
    if (isolated[v]) list[n++] = v;
  }
  // Returns the number of vertices removed, or -1 when the allocation or DeletePoints failed.
  return mesh->DeletePoints(list.get(), count) ? count : -1;
}
