/*
 * Finds by brute force the turn about a vertical axis that best lays a scan on its ground-truth
 * mesh. A strided sample of the scan is turned by trial angles with TurnedAboutAxis and scored by
 * its mean clipped distance to the truth, all trials sharing one SurfaceDistance grid.
 */
#include "table_turn.h"

#include <algorithm>
#include <cmath>

#include "surface_distance.h"

namespace turntable {
namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

Point3f TurnedAboutAxis(const Point3f& p, const Point3f& axis, double degrees) {
  const double a = degrees * kPi / 180.0, c = std::cos(a), s = std::sin(a);
  // Only x and z change, so axis.y is unused; at 90 degrees a point 1 mm along +x from the axis
  // moves to 1 mm along -z.
  const double x = p.x - axis.x, z = p.z - axis.z;
  return {static_cast<float>(axis.x + c * x + s * z), p.y, static_cast<float>(axis.z - s * x + c * z)};
}

TableTurn FindTableTurn(const SceneMesh& truth, const std::vector<Point3f>& scan, const Point3f& axis,
                        std::size_t samples, float cellMm, float farMm) {
  std::vector<Point3f> sample;
  // 10000 points with samples 300 give step 33 and 304 sample points; with fewer points than
  // samples every point is used, and samples 0 counts as 1.
  const std::size_t step = std::max<std::size_t>(1, scan.size() / std::max<std::size_t>(1, samples));
  for (std::size_t i = 0; i < scan.size(); i += step) sample.push_back(scan[i]);
  const SurfaceDistance toTruth(truth, cellMm);
  const auto meanDistance = [&](double degrees) {
    double sum = 0;
    for (const Point3f& p : sample) sum += toTruth.Distance(TurnedAboutAxis(p, axis, degrees), farMm);
    // Each point counts at most farMm, which bounds the pull of outliers; an empty sample scores
    // farMm.
    return sample.empty() ? farMm : sum / static_cast<double>(sample.size());
  };
  TableTurn best{0, meanDistance(0)};
  const auto tryTurn = [&](double degrees) {
    const double mean = meanDistance(degrees);
    if (mean < best.meanDistance) best = {degrees, mean};
  };
  // Whole degrees first, then ±1 and ±0.1 degree around the best in steps of 0.1 and 0.01; strict
  // comparison keeps the earlier angle on ties.
  for (int degrees = 1; degrees < 360; ++degrees) tryTurn(degrees);
  for (const double step : {0.1, 0.01}) {
    const double centre = best.degrees;
    for (int k = -10; k <= 10; ++k) tryTurn(centre + k * step);
  }
  return best;
}

}  // namespace turntable
