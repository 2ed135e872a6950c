#include <algorithm>
#include <vector>

#include "mesh/hole_filling.h"

namespace {

int LocalIndex(const std::vector<int>& sortedVertices, int v) {
  return static_cast<int>(std::lower_bound(sortedVertices.begin(), sortedVertices.end(), v) -
                          sortedVertices.begin());
}

}  // namespace

// A vertex's label and normal depend only on its own triangles, taken in
// ascending order. So the whole-mesh passes, run on a small mesh made of the
// listed vertices' triangles in their original order, give those vertices
// exactly the values the passes over the whole mesh would.
void RefreshVertexFans(TriangleMesh* mesh, const std::vector<int>& vertices, bool labels, bool normals) {
  if (vertices.empty() || (!labels && !normals)) return;
  std::vector<int> fanTriangles;
  for (int v : vertices) {
    int count = 0;
    const int* fan = mesh->GetTriangles(v, &count);
    fanTriangles.insert(fanTriangles.end(), fan, fan + count);
  }
  std::sort(fanTriangles.begin(), fanTriangles.end());
  fanTriangles.erase(std::unique(fanTriangles.begin(), fanTriangles.end()), fanTriangles.end());

  const Index3i* tris = mesh->GetTriangleBuffer(nullptr);
  std::vector<int> used(vertices);
  for (int t : fanTriangles) used.insert(used.end(), {tris[t].a, tris[t].b, tris[t].c});
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());

  const Point3f* p = mesh->GetVertexBuffer(nullptr);
  std::vector<Point3f> localPoints(used.size());
  for (size_t k = 0; k < used.size(); ++k) localPoints[k] = p[used[k]];
  std::vector<Index3i> localTriangles(fanTriangles.size());
  for (size_t k = 0; k < fanTriangles.size(); ++k) {
    const Index3i& t = tris[fanTriangles[k]];
    localTriangles[k] = {LocalIndex(used, t.a), LocalIndex(used, t.b), LocalIndex(used, t.c)};
  }

  TriangleMesh local;
  local.AddPoints(localPoints.data(), static_cast<int>(localPoints.size()));
  if (!localTriangles.empty())
    local.AddTriangles(localTriangles.data(), static_cast<int>(localTriangles.size()));
  if (labels) {
    const unsigned char* localLabels = local.LabelBoundaryVertex();
    unsigned char* target = mesh->GetBoundaryBuffer();
    if (localLabels != nullptr && target != nullptr) {
      for (int v : vertices) target[v] = localLabels[LocalIndex(used, v)];
    }
  }
  if (normals) {
    const Point3f* localNormals = local.GenerateNormal();
    Point3f* target = mesh->GetNormalBuffer();
    if (localNormals != nullptr && target != nullptr) {
      for (int v : vertices) target[v] = localNormals[LocalIndex(used, v)];
    }
  }
}
