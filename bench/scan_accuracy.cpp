/*
 * Scores a result mesh against the truth in two passes. First it takes each result vertex's signed
 * and absolute distance to the true surface. Then it counts the area of each seen true triangle as
 * covered when its centroid lies within one voxel, or within kCoverageMm, of the result. RMS is
 * taken over the absolute errors. Percentile and Mean are the helpers callers apply to those error
 * lists.
 */
#include "scan_accuracy.h"

#include <algorithm>
#include <cmath>

#include "surface_distance.h"

namespace bench {

namespace {
// Cell size in mm of the grids both SurfaceDistance lookups are built with.
constexpr float kDistanceGridMm = 2.0f;
}  // namespace

Accuracy MeasureAccuracy(const turntable::SceneMesh& truth, const turntable::SceneMesh& result,
                         const std::vector<uint8_t>& seen, float voxel) {
  Accuracy a;
  {
    const turntable::SurfaceDistance toTruth(truth, kDistanceGridMm);
    for (const Point3f& v : result.vertices) {
      a.signedErrors.push_back(toTruth.SignedDistance(v, kMaxErrorMm));
      a.errors.push_back(std::abs(a.signedErrors.back()));
    }
  }
  // A result without triangles adds nothing to seenArea, so callers that test seenArea > 0 report
  // a completeness of 0.
  if (!result.triangles.empty()) {
    const turntable::SurfaceDistance toResult(result, kDistanceGridMm);
    for (size_t t = 0; t < truth.triangles.size(); ++t) {
      // seen is indexed by truth triangle without a bounds check, so it needs at least one entry
      // per truth triangle.
      if (!seen[t]) continue;
      const Index3i& tri = truth.triangles[t];
      const Point3f &p = truth.vertices[tri.a], &q = truth.vertices[tri.b], &r = truth.vertices[tri.c];
      const double ux = q.x - p.x, uy = q.y - p.y, uz = q.z - p.z, vx = r.x - p.x, vy = r.y - p.y,
                   vz = r.z - p.z;
      // Half the length of the cross product of the two edges.
      const double area = 0.5 * std::sqrt(std::pow(uy * vz - uz * vy, 2) + std::pow(uz * vx - ux * vz, 2) +
                                          std::pow(ux * vy - uy * vx, 2));
      const Point3f centroid = {(p.x + q.x + r.x) / 3, (p.y + q.y + r.y) / 3, (p.z + q.z + r.z) / 3};
      a.seenArea += area;
      // The search bound is twice the larger threshold, enough to decide both the voxel test and
      // the kCoverageMm test.
      const float distance = toResult.Distance(centroid, 2 * std::max(voxel, kCoverageMm));
      if (distance <= voxel) a.coveredArea += area;
      if (distance <= kCoverageMm) a.coveredAreaMm += area;
    }
  }
  for (double e : a.errors) a.rms += e * e;
  a.rms = a.errors.empty() ? 0 : std::sqrt(a.rms / a.errors.size());
  return a;
}

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // Nearest rank: for 20 values and q = 0.95, 0.95 * 19 + 0.5 = 18.55 gives index 18; the min
  // keeps q = 1 on the last value.
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5));
  return v[i];
}

double Mean(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return v.empty() ? 0 : s / v.size();
}

}  // namespace bench
