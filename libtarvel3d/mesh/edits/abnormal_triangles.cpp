#include "mesh/edits/abnormal_triangles.h"

#include <algorithm>
#include <vector>

#include "guarded_call.h"
#include "mesh/triangle_mesh_context.h"
#include "mesh/vertex_normals.h"
#include "tarvel3d/mesh_edits.h"

namespace {

// Zero area in float arithmetic; a NaN component counts as non-zero.
bool IsDegenerate(const Point3f* p, const Index3i& t) {
  if (t.a == t.b || t.b == t.c || t.a == t.c) return true;
  const Point3f n = FaceNormal(p[t.a], p[t.b], p[t.c]);
  return n.x == 0.0f && n.y == 0.0f && n.z == 0.0f;
}

// What the neighbourhood tests see of t, gathered in one pass over the
// triangles that share a vertex with it.
struct Neighbourhood {
  int edgeUses[3] = {0, 0, 0};  // edges a-b, b-c, c-a: uses by neighbours
  bool duplicate = false;       // a neighbour has all three corners among t's
  bool sameDirection = false;   // a neighbour runs one of t's edges the same way
};

Neighbourhood Survey(const Index3i* tris, const Index3i& t, const int* neighbours, int count) {
  const int32_t ts[3] = {t.a, t.b, t.c};
  Neighbourhood n;
  for (int k = 0; k < count; ++k) {
    const Index3i& u = tris[neighbours[k]];
    const int32_t us[3] = {u.a, u.b, u.c};
    int matches[3] = {0, 0, 0};  // corners of u equal to each corner of t
    int shared = 0;              // corners of u equal to some corner of t
    for (int y = 0; y < 3; ++y) {
      bool any = false;
      for (int x = 0; x < 3; ++x) {
        if (us[y] != ts[x]) continue;
        ++matches[x];
        any = true;
        n.sameDirection = n.sameDirection || ts[(x + 1) % 3] == us[(y + 1) % 3];
      }
      shared += any;
    }
    // Per corner of u equal to the edge's start, one use per other corner
    // equal to its end.
    for (int x = 0; x < 3; ++x) {
      const int next = (x + 1) % 3;
      n.edgeUses[x] += matches[x] * matches[next] - (ts[x] == ts[next] ? matches[x] : 0);
    }
    n.duplicate = n.duplicate || shared >= 3;
  }
  return n;
}

}  // namespace

int FindAbnormalTriangles(TriangleMesh* mesh, unsigned tests, int* out, int firstTriangle) {
  int triangleCount = 0;
  mesh->GetTriangleBuffer(&triangleCount);
  int flagged = 0;
  for (int t = std::max(firstTriangle, 0); t < triangleCount; ++t) {
    int count = 0;
    // The query may rebuild the adjacency table, so the arrays are fetched
    // after it. A failed query would pass the triangle as sound.
    const int* neighbours = mesh->GetTrianglesOnTriangle(t, &count);
    if (neighbours == nullptr) return -1;
    const Index3i* tris = mesh->GetTriangleBuffer(nullptr);
    const Point3f* points = mesh->GetVertexBuffer(nullptr);
    const Index3i& tri = tris[t];
    const Neighbourhood n = Survey(tris, tri, neighbours, count);
    const bool abnormal =
        ((tests & kNonManifoldEdgeTest) && (n.edgeUses[0] > 1 || n.edgeUses[1] > 1 || n.edgeUses[2] > 1)) ||
        ((tests & kDegenerateTest) && IsDegenerate(points, tri)) ||
        ((tests & kDuplicateTest) && n.duplicate) || ((tests & kOrientationTest) && n.sameDirection);
    if (abnormal) out[flagged++] = t;
  }
  return flagged;
}

int MarkAbnormalTriangles(TriangleMesh* mesh, unsigned char* marks) {
  int triangleCount = 0;
  mesh->GetTriangleBuffer(&triangleCount);
  std::vector<int> flagged;
  const bool listed = ulvo::GuardedCall("MarkAbnormalTriangles", false, [&] {
    flagged.resize(triangleCount > 0 ? triangleCount : 0);
    return true;
  });
  if (!listed) return -1;
  const int count = FindAbnormalTriangles(mesh, kAllAbnormalTests, flagged.data());
  for (int k = 0; k < count; ++k) marks[flagged[k]] = 1;
  return count;
}

int DeleteAbnormalTriangles(TriangleMesh* mesh, int firstTriangle) {
  int triangleCount = 0;
  mesh->GetTriangleBuffer(&triangleCount);
  std::vector<int> flagged;
  const bool made = ulvo::GuardedCall("DeleteAbnormalTriangles", false, [&] {
    flagged.resize(std::max(triangleCount - std::max(firstTriangle, 0), 0));
    return true;
  });
  if (!made) return -1;
  const int count = FindAbnormalTriangles(mesh, kAllAbnormalTests, flagged.data(), firstTriangle);
  if (count <= 0) return count;
  // Each step leaves the mesh as it was when it finds no memory; the
  // triangles before firstTriangle keep their places throughout.
  if (!mesh->DeleteTriangles(flagged.data(), count) || RemoveIsolatedVertices(mesh) < 0) return -1;
  return count;
}

int KZE_SelectAbnormalTriangles(TriangleMesh* mesh, char* marks) {
  if (mesh == nullptr || marks == nullptr) return -1;
  return ulvo::GuardedCall("KZE_SelectAbnormalTriangles", -1, [&] {
    return MarkAbnormalTriangles(mesh, reinterpret_cast<unsigned char*>(marks));
  });
}
