#pragma once

// Analytic surfaces sampled as frame points (mm) with unit normals and B, G,
// R colours, for fusion and tracking tests and benchmarks. Every sample lies
// exactly on its surface; normals point to the outside (positive TSDF side).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace synthetic {

constexpr double kPi = 3.14159265358979323846;

struct PointSet {
  std::vector<float> points;
  std::vector<float> normals;
  std::vector<uint8_t> colors;
  int size() const { return static_cast<int>(points.size() / 3); }
  void Add(double x, double y, double z, double nx, double ny, double nz) {
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    points.insert(points.end(), {float(x), float(y), float(z)});
    normals.insert(normals.end(), {float(nx / len), float(ny / len), float(nz / len)});
    // A colour that varies over the surface, so averaging bugs show.
    colors.insert(colors.end(), {uint8_t(int(std::fabs(x) * 3) % 256), uint8_t(int(std::fabs(y) * 5) % 256),
                                 uint8_t(int(std::fabs(z) * 7) % 256)});
  }
};

// A relief z = z0 + h(x, y) seen by a camera at the origin looking along +z:
// a tilt and two bumps of different size, so that every rigid motion changes
// it. Normals face the camera.
struct Relief {
  double z0 = 200.0;
  double Height(double x, double y, double* hx, double* hy) const {
    const double a = 8.0 * std::exp(-((x - 12) * (x - 12) + (y + 6) * (y + 6)) / (2 * 81.0));
    const double b = 5.0 * std::exp(-((x + 15) * (x + 15) + (y - 14) * (y - 14)) / (2 * 36.0));
    *hx = 0.08 + a * (-(x - 12) / 81.0) + b * (-(x + 15) / 36.0);
    *hy = 0.03 + a * (-(y + 6) / 81.0) + b * (-(y - 14) / 36.0);
    return z0 + 0.08 * x + 0.03 * y + a + b;
  }
};

inline PointSet SampleRelief(const Relief& relief, double halfSize, double spacing) {
  PointSet set;
  for (double y = -halfSize; y <= halfSize; y += spacing)
    for (double x = -halfSize; x <= halfSize; x += spacing) {
      double hx, hy;
      const double z = relief.Height(x, y, &hx, &hy);
      set.Add(x, y, z, hx, hy, -1.0);
    }
  return set;
}

// The plane through point c with normal n (facing the camera when n.z < 0),
// sampled on a square grid of the x-y plane.
inline PointSet SamplePlane(const double c[3], const double n[3], double halfSize, double spacing) {
  PointSet set;
  for (double y = -halfSize; y <= halfSize; y += spacing)
    for (double x = -halfSize; x <= halfSize; x += spacing) {
      const double z = c[2] - (n[0] * (x - c[0]) + n[1] * (y - c[1])) / n[2];
      set.Add(x, y, z, n[0], n[1], n[2]);
    }
  return set;
}

// Sphere of radius r about c, Fibonacci-sampled at about the given spacing.
inline PointSet SampleSphere(const double c[3], double r, double spacing) {
  PointSet set;
  const int n = static_cast<int>(4 * kPi * r * r / (spacing * spacing));
  const double golden = kPi * (3.0 - std::sqrt(5.0));
  for (int i = 0; i < n; ++i) {
    const double z = 1.0 - 2.0 * (i + 0.5) / n;
    const double rho = std::sqrt(1.0 - z * z);
    const double phi = golden * i;
    const double d[3] = {rho * std::cos(phi), rho * std::sin(phi), z};
    set.Add(c[0] + r * d[0], c[1] + r * d[1], c[2] + r * d[2], d[0], d[1], d[2]);
  }
  return set;
}

// Ellipsoid about c with semi-axes r[0..2], sampled through a Fibonacci
// sphere of about the given spacing on its largest axis.
inline PointSet SampleEllipsoid(const double c[3], const double r[3], double spacing) {
  PointSet set;
  const double largest = std::max(r[0], std::max(r[1], r[2]));
  const int n = static_cast<int>(4 * kPi * largest * largest / (spacing * spacing));
  const double golden = kPi * (3.0 - std::sqrt(5.0));
  for (int i = 0; i < n; ++i) {
    const double z = 1.0 - 2.0 * (i + 0.5) / n;
    const double rho = std::sqrt(1.0 - z * z);
    const double d[3] = {rho * std::cos(golden * i), rho * std::sin(golden * i), z};
    set.Add(c[0] + r[0] * d[0], c[1] + r[1] * d[1], c[2] + r[2] * d[2], d[0] / r[0], d[1] / r[1],
            d[2] / r[2]);
  }
  return set;
}

// The samples of a convex surface that a camera at the origin looking along
// +z sees: normals facing it (z < -0.1, as the scan keeps them).
inline PointSet FacingCamera(const PointSet& set) {
  PointSet out;
  for (int i = 0; i < set.size(); ++i) {
    if (!(set.normals[3 * i + 2] < -0.1f)) continue;
    out.points.insert(out.points.end(), &set.points[3 * i], &set.points[3 * i] + 3);
    out.normals.insert(out.normals.end(), &set.normals[3 * i], &set.normals[3 * i] + 3);
    out.colors.insert(out.colors.end(), &set.colors[3 * i], &set.colors[3 * i] + 3);
  }
  return out;
}

// Torus about c with its axis along z, major radius R, tube radius r.
inline PointSet SampleTorus(const double c[3], double R, double r, double spacing) {
  PointSet set;
  const int nu = static_cast<int>(2 * kPi * (R + r) / spacing);
  const int nv = static_cast<int>(2 * kPi * r / spacing);
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      const double u = 2 * kPi * i / nu, v = 2 * kPi * j / nv;
      const double n[3] = {std::cos(v) * std::cos(u), std::cos(v) * std::sin(u), std::sin(v)};
      set.Add(c[0] + (R + r * std::cos(v)) * std::cos(u), c[1] + (R + r * std::cos(v)) * std::sin(u),
              c[2] + r * std::sin(v), n[0], n[1], n[2]);
    }
  return set;
}

// The same samples seen from a camera whose pose is `pose` (frame -> world):
// points and normals mapped through its inverse (pose must be rigid).
inline PointSet SeenFrom(const PointSet& world, const double pose[12]) {
  PointSet frame;
  frame.colors = world.colors;
  for (int i = 0; i < world.size(); ++i) {
    const float* p = &world.points[3 * i];
    const float* m = &world.normals[3 * i];
    double q[3] = {p[0] - pose[3], p[1] - pose[7], p[2] - pose[11]};
    for (int a = 0; a < 3; ++a) {
      // R^T (p - t) and R^T m
      frame.points.push_back(float(pose[a] * q[0] + pose[4 + a] * q[1] + pose[8 + a] * q[2]));
      frame.normals.push_back(float(pose[a] * m[0] + pose[4 + a] * m[1] + pose[8 + a] * m[2]));
    }
  }
  return frame;
}

}  // namespace synthetic
