#pragma once

// Refreshing the labels and normals of the vertices a filled hole touched.
// Internal to the library.
#include <vector>

#include "tarvel3d/triangle_mesh.h"
#include "tarvel3d/types.h"

// Recomputes the boundary labels and/or the normals of the listed vertices
// from their triangle fans, bit for bit as LabelBoundaryVertex and
// GenerateNormal over the whole mesh would. Lets hole filling update only
// what a filled hole touched. False when memory ran short (the listed
// vertices' values may then be partly refreshed).
bool RefreshVertexFans(TriangleMesh* mesh, const std::vector<int>& vertices, bool labels, bool normals);

// RefreshVertexFans keeping its scratch across calls.
class VertexFanRefresher {
 public:
  explicit VertexFanRefresher(TriangleMesh* mesh) : mesh_(mesh) {}
  bool Refresh(const std::vector<int>& vertices, bool labels, bool normals);

 private:
  bool RefreshFromFans(const std::vector<int>& vertices, bool labels, bool normals);

  TriangleMesh* mesh_;
  std::vector<int> fanTriangles_;
  std::vector<int> localIndex_;  // per mesh vertex, -1 outside the current fans
  std::vector<int> used_;
  std::vector<Point3f> localPoints_;
  std::vector<Index3i> localTriangles_;
};
