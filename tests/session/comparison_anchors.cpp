#include "comparison_anchors.h"

#include <algorithm>
#include <cmath>

#include "scan_world_truth.h"

namespace session {
namespace {

constexpr double kPi = 3.14159265358979323846;
// From the top of the ball (radius 30 mm): the surface there leans about 47
// degrees, which the camera saw well, and the anchors lie far enough apart
// for the pairs to fix a turn.
constexpr double kAnchorRadiusMm = 22.0;
// Away from the handle's side, to either side and opposite it.
constexpr double kAnchorDegrees[3] = {70.0, 180.0, 290.0};

}  // namespace

std::vector<AnchorPair> BallAnchors(const turntable::SceneMesh& truth, double turnDegrees) {
  if (truth.vertices.empty()) return {};
  // The top of the ball, and the handle's tip as the vertex farthest from it
  // across.
  const Point3f top = *std::max_element(truth.vertices.begin(), truth.vertices.end(),
                                        [](const Point3f& a, const Point3f& b) { return a.y < b.y; });
  const auto across = [&](const Point3f& v) { return std::hypot(v.x - top.x, v.z - top.z); };
  const Point3f tip =
      *std::max_element(truth.vertices.begin(), truth.vertices.end(),
                        [&](const Point3f& a, const Point3f& b) { return across(a) < across(b); });
  const double handle = std::atan2(tip.z - top.z, tip.x - top.x);
  std::vector<AnchorPair> pairs;
  for (const double degrees : kAnchorDegrees) {
    const double a = handle + degrees * kPi / 180.0;
    const Point3f reference{static_cast<float>(top.x + kAnchorRadiusMm * std::cos(a)), top.y,
                            static_cast<float>(top.z + kAnchorRadiusMm * std::sin(a))};
    pairs.push_back({reference, TurnedAboutAxis(reference, -turnDegrees)});
  }
  return pairs;
}

Point3f BoxCentre(const std::vector<Point3f>& vertices) {
  if (vertices.empty()) return {0, 0, 0};
  Point3f lo = vertices.front(), hi = vertices.front();
  for (const Point3f& v : vertices) {
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  }
  return {0.5f * (lo.x + hi.x), 0.5f * (lo.y + hi.y), 0.5f * (lo.z + hi.z)};
}

WindowPoint FrontView::Place(const Point3f& p) const {
  return {static_cast<int>(std::floor(pixelsPerMm * (p.z - slot0Centre.z) + W / 2 + 0.5f)) + offset.x(),
          static_cast<int>(std::floor(-pixelsPerMm * (p.x - slot0Centre.x) + H / 2 + 0.5f)) + offset.y()};
}

QRect FrontView::Bounds(const std::vector<Point3f>& vertices) const {
  QRect bounds;
  for (const Point3f& v : vertices) {
    const WindowPoint at = Place(v);
    bounds |= QRect(at.x, at.y, 1, 1);
  }
  return bounds;
}

}  // namespace session
