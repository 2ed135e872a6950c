#include "scan_world_truth.h"

#include "turntable_renderer.h"

namespace session {
namespace {

// Vertices of the scan measured per turn tried: enough to tell the handle's
// side, few enough for a whole circle of tries.
constexpr size_t kSampledVertices = 300;
// Distances are searched out to this far, farther counts as this far: a
// turn a degree off moves the ball's rim about 0.7 mm, and a short search
// keeps the tries of the whole circle quick.
constexpr float kFarMm = 3.0f;
constexpr float kGridCellMm = 1.5f;

// The renderer of the built-in object at the virtual camera's defaults.
turntable::TurntableRenderer BuiltInTable() {
  return turntable::TurntableRenderer(turntable::BuiltInObject(), turntable::TurntableSettings{});
}

// Made once: a table builds its object.
const Point3f& AxisPoint() {
  static const Point3f axis = BuiltInTable().AxisPoint();
  return axis;
}

}  // namespace

turntable::SceneMesh ScanWorldTruth() { return BuiltInTable().GroundTruthMesh(); }

bool WriteScanWorldTruth(const std::string& path) { return turntable::WritePly(ScanWorldTruth(), path); }

Point3f TurnedAboutAxis(const Point3f& p, double degrees) {
  return turntable::TurnedAboutAxis(p, AxisPoint(), degrees);
}

turntable::TableTurn FindTurnOntoTruth(const std::vector<Point3f>& scan, const turntable::SceneMesh& truth) {
  return turntable::FindTableTurn(truth, scan, AxisPoint(), kSampledVertices, kGridCellMm, kFarMm);
}

}  // namespace session
