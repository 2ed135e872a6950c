#pragma once

// Exact point-to-surface distances against a triangle mesh, for measuring a
// reconstruction against its ground truth.
#include <vector>

#include "scene_mesh.h"

namespace turntable {

class SurfaceDistance {
 public:
  // Indexes the triangles in a uniform grid of cellMm cells.
  SurfaceDistance(const SceneMesh& surface, float cellMm);

  // Distance from p to the nearest triangle, searching out to maxMm; returns
  // maxMm when nothing is that near.
  float Distance(const Point3f& p, float maxMm) const;

  // Distance as above, negative when p lies behind the nearest triangle's
  // face (inside a surface wound outward); maxMm when nothing is that near.
  float SignedDistance(const Point3f& p, float maxMm) const;

 private:
  // Squared distance to the nearest triangle within maxMm and its index
  // (-1 when none is that near).
  float Nearest(const Point3f& p, float maxMm, int* triangle) const;

  int CellIndex(int x, int y, int z) const { return (z * dims_[1] + y) * dims_[0] + x; }

  const SceneMesh& surface_;
  float cell_;
  Point3f origin_;
  int dims_[3];
  std::vector<int> cellStart_;  // per cell, into cellTriangles_ (size cells + 1)
  std::vector<int> cellTriangles_;
};

// Squared distance from p to triangle (a, b, c).
float PointTriangleDistanceSquared(const Point3f& p, const Point3f& a, const Point3f& b, const Point3f& c);

}  // namespace turntable
