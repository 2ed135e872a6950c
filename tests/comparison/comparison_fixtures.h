#pragma once

// Meshes with known geometry for the comparison tests and benchmark.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "support/mesh_builder.h"
#include "tarvel3d/types.h"

namespace comparison_test {

using test_support::MakeMesh;
using test_support::MeshData;

// A square grid of (cells + 1)^2 vertices over [-half, half]^2 at height
// z(x, y), two counter-clockwise triangles per cell (normals +z for a flat
// grid).
inline MeshData HeightField(int cells, float half, const std::function<float(float, float)>& z) {
  MeshData data;
  const int side = cells + 1;
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) {
      const float x = -half + 2 * half * i / cells;
      const float y = -half + 2 * half * j / cells;
      data.vertices.push_back(Point3f{x, y, z(x, y)});
    }
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      const int a = j * side + i, b = a + 1, c = a + side, d = c + 1;
      data.triangles.push_back(Index3i{a, b, d});
      data.triangles.push_back(Index3i{a, d, c});
    }
  return data;
}

inline MeshData Plane(int cells, float half, float height) {
  return HeightField(cells, half, [height](float, float) { return height; });
}

// An asymmetric bumpy surface: two bumps of different size off centre and a
// tilt, so that no small rigid motion maps it onto itself.
inline MeshData BumpySurface(int cells, float half) {
  return HeightField(cells, half, [half](float x, float y) {
    const float s = half / 4;
    const float b1 = 3.0f * std::exp(-((x - s) * (x - s) + (y + s) * (y + s)) / (2 * s * s));
    const float b2 = 1.5f * std::exp(-((x + 2 * s) * (x + 2 * s) + (y - s) * (y - s)) / (s * s));
    return b1 + b2 + 0.05f * x;
  });
}

// The bumpy surface's larger bump on ripples running both ways. Point-to-point
// ICP slides slowly along gently curved surfaces (the bumpy surface needs
// about 170 iterations to settle); the ripples hold it, so that a small
// motion is undone within the registration's 20 iterations.
inline MeshData RippledSurface(int cells, float half) {
  return HeightField(cells, half, [half](float x, float y) {
    const float s = half / 4;
    const float bump = 3.0f * std::exp(-((x - s) * (x - s) + (y + s) * (y + s)) / (2 * s * s));
    return bump + 3.0f * std::sin(x / 2.5f + 0.3f) * std::cos(y / 3.5f);
  });
}

// Icosphere of the given radius about centre, subdivided `levels` times;
// outward (counter-clockwise) triangles, vertices exactly on the sphere.
inline MeshData Sphere(float radius, int levels, Point3f centre = {0, 0, 0}) {
  const double t = (1.0 + std::sqrt(5.0)) / 2.0;
  std::vector<std::array<double, 3>> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                          {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                          {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  std::vector<std::array<int, 3>> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                       {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                       {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                       {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  for (int level = 0; level < levels; ++level) {
    std::vector<std::array<int, 3>> next;
    std::map<std::pair<int, int>, int> middle;
    auto mid = [&](int a, int b) {
      const auto key = std::make_pair(std::min(a, b), std::max(a, b));
      auto found = middle.find(key);
      if (found != middle.end()) return found->second;
      v.push_back({(v[a][0] + v[b][0]) / 2, (v[a][1] + v[b][1]) / 2, (v[a][2] + v[b][2]) / 2});
      return middle[key] = static_cast<int>(v.size()) - 1;
    };
    for (const auto& tri : f) {
      const int ab = mid(tri[0], tri[1]), bc = mid(tri[1], tri[2]), ca = mid(tri[2], tri[0]);
      next.push_back({tri[0], ab, ca});
      next.push_back({tri[1], bc, ab});
      next.push_back({tri[2], ca, bc});
      next.push_back({ab, bc, ca});
    }
    f.swap(next);
  }
  MeshData data;
  for (const auto& p : v) {
    const double n = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    data.vertices.push_back(Point3f{static_cast<float>(centre.x + radius * p[0] / n),
                                    static_cast<float>(centre.y + radius * p[1] / n),
                                    static_cast<float>(centre.z + radius * p[2] / n)});
  }
  for (const auto& tri : f) data.triangles.push_back(Index3i{tri[0], tri[1], tri[2]});
  return data;
}

// Row-major rotation about the unit axis by angle (radians), Rodrigues.
inline std::array<double, 9> Rotation(double ax, double ay, double az, double angle) {
  const double n = std::sqrt(ax * ax + ay * ay + az * az);
  ax /= n;
  ay /= n;
  az /= n;
  const double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
  return {c + ax * ax * k,      ax * ay * k - az * s, ax * az * k + ay * s,
          ay * ax * k + az * s, c + ay * ay * k,      ay * az * k - ax * s,
          az * ax * k - ay * s, az * ay * k + ax * s, c + az * az * k};
}

inline Point3f Apply(const std::array<double, 9>& R, const double T[3], const Point3f& p) {
  return Point3f{static_cast<float>(R[0] * p.x + R[1] * p.y + R[2] * p.z + T[0]),
                 static_cast<float>(R[3] * p.x + R[4] * p.y + R[5] * p.z + T[1]),
                 static_cast<float>(R[6] * p.x + R[7] * p.y + R[8] * p.z + T[2])};
}

inline MeshData Moved(MeshData data, const std::array<double, 9>& R, const double T[3]) {
  for (Point3f& p : data.vertices) p = Apply(R, T, p);
  return data;
}

}  // namespace comparison_test
