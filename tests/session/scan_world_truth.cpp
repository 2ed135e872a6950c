#include "scan_world_truth.h"

#include <algorithm>
#include <cmath>

#include "surface_distance.h"
#include "turntable_renderer.h"

namespace session {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Vertices of the scan measured per turn tried: enough to tell the handle's
// side, few enough for a whole circle of tries.
constexpr size_t kSampledVertices = 300;
// Distances are searched out to this far, farther counts as this far: a
// turn a degree off moves the ball's rim about 0.7 mm, and a short search
// keeps the whole circle of tries under a second.
constexpr float kFarMm = 3.0f;
constexpr float kGridCellMm = 1.5f;

// The renderer of the built-in object at the virtual camera's defaults.
turntable::TurntableRenderer BuiltInTable() {
  return turntable::TurntableRenderer(turntable::BuiltInObject(), turntable::TurntableSettings{});
}

double MeanDistance(const std::vector<Point3f>& sample, const turntable::SurfaceDistance& truth,
                    double degrees) {
  double sum = 0;
  for (const Point3f& p : sample) sum += truth.Distance(TurnedAboutAxis(p, degrees), kFarMm);
  return sample.empty() ? kFarMm : sum / static_cast<double>(sample.size());
}

}  // namespace

turntable::SceneMesh ScanWorldTruth() { return BuiltInTable().GroundTruthMesh(); }

bool WriteScanWorldTruth(const std::string& path) { return turntable::WritePly(ScanWorldTruth(), path); }

Point3f TurnedAboutAxis(const Point3f& p, double degrees) {
  // Made once: a table builds its object.
  static const Point3f axis = BuiltInTable().AxisPoint();
  const double a = degrees * kPi / 180.0, c = std::cos(a), s = std::sin(a);
  const double x = p.x - axis.x, z = p.z - axis.z;
  return {static_cast<float>(axis.x + c * x + s * z), p.y, static_cast<float>(axis.z - s * x + c * z)};
}

TableTurn FindTurnOntoTruth(const std::vector<Point3f>& scan, const turntable::SceneMesh& truth) {
  std::vector<Point3f> sample;
  const size_t step = std::max<size_t>(1, scan.size() / kSampledVertices);
  for (size_t i = 0; i < scan.size(); i += step) sample.push_back(scan[i]);
  const turntable::SurfaceDistance distance(truth, kGridCellMm);
  TableTurn best{0, MeanDistance(sample, distance, 0)};
  const auto tryTurn = [&](double degrees) {
    const double mean = MeanDistance(sample, distance, degrees);
    if (mean < best.meanDistance) best = {degrees, mean};
  };
  for (int degrees = 2; degrees < 360; degrees += 2) tryTurn(degrees);
  const double coarse = best.degrees;
  for (double d = -2.0; d <= 2.0; d += 0.25) tryTurn(coarse + d);
  return best;
}

}  // namespace session
