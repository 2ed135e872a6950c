#include "frame_source.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Half the side of the plane object and the side of its cells: it fills
// the view at the usual distances; cells that a steep tilt brings behind
// the camera are dropped alone.
constexpr float kPlaneHalfSideMm = 1000.0f;
constexpr int kPlaneCells = 20;

// A square facing the camera, turned by tilt about y, then by pitch about
// x, in a uniform colour (stored B, G, R).
turntable::SceneMesh PlaneObject(const VirtualScene& scene) {
  const double tilt = scene.planeTiltDeg * kPi / 180.0, pitch = scene.planePitchDeg * kPi / 180.0;
  const double ct = std::cos(tilt), st = std::sin(tilt), cp = std::cos(pitch), sp = std::sin(pitch);
  turntable::SceneMesh plane;
  const ColorRGB colour{scene.planeRgb[2], scene.planeRgb[1], scene.planeRgb[0]};
  for (int j = 0; j <= kPlaneCells; ++j) {
    for (int i = 0; i <= kPlaneCells; ++i) {
      const double x = -kPlaneHalfSideMm + 2.0 * kPlaneHalfSideMm * i / kPlaneCells;
      const double v = -kPlaneHalfSideMm + 2.0 * kPlaneHalfSideMm * j / kPlaneCells;
      // Rx(pitch) then Ry(tilt) applied to (x, v, 0).
      const double y = cp * v, z = sp * v;
      plane.vertices.push_back({float(ct * x + st * z), float(y), float(-st * x + ct * z)});
      plane.colours.push_back(colour);
    }
  }
  const int row = kPlaneCells + 1;
  for (int j = 0; j < kPlaneCells; ++j) {
    for (int i = 0; i < kPlaneCells; ++i) {
      const int a = j * row + i, b = a + 1, c = a + row + 1, d = a + row;
      // Wound so that the face looks at the camera (towards -z).
      plane.triangles.push_back({a, c, b});
      plane.triangles.push_back({a, d, c});
    }
  }
  return plane;
}

turntable::SceneMesh SceneObjectMesh(const VirtualScene& scene) {
  switch (scene.object) {
    case SceneObject::kPlane:
      return PlaneObject(scene);
    case SceneObject::kMeshFile:
      return *scene.mesh;
    case SceneObject::kBuiltIn:
      break;
  }
  return turntable::BuiltInObject();
}

}  // namespace

VirtualOptics OpticsForMode(int width, int height) {
  const turntable::CameraIntrinsics k = turntable::DefaultIntrinsics(width, height);
  return {k, float(2.0 * std::atan(width / (2.0 * k.fx))), float(2.0 * std::atan(height / (2.0 * k.fy)))};
}

FrameSource::FrameSource(const VirtualScene& scene, int frameRate)
    : scene_(scene), frameRate_(frameRate), object_(SceneObjectMesh(scene)) {}

void FrameSource::Render(int width, int height, int frameNumber) {
  if (!renderer_ || renderer_->Settings().width != width || renderer_->Settings().height != height) {
    turntable::TurntableSettings settings;
    settings.width = width;
    settings.height = height;
    settings.intrinsics = OpticsForMode(width, height).intrinsics;
    settings.secondsPerTurn = scene_.turnSeconds > 0.0 ? scene_.turnSeconds : 1.0;
    settings.framesPerSecond = frameRate_;
    settings.axisDepthMm = scene_.distanceMm;
    settings.depthNoiseMm = scene_.depthNoiseMm;
    settings.dropoutRate = scene_.dropoutRate;
    settings.seed = scene_.seed;
    renderer_ = std::make_unique<turntable::TurntableRenderer>(object_, settings);
    cachedFrameNumber_ = -1;
  }
  if (frameNumber == cachedFrameNumber_) return;
  turntable::Frame frame;
  renderer_->Render(frameNumber, &frame);
  depth_ = std::move(frame.depth);
  rgb_.resize(frame.colour.size());
  for (size_t i = 0; i + 2 < frame.colour.size(); i += 3) {
    rgb_[i] = frame.colour[i + 2];
    rgb_[i + 1] = frame.colour[i + 1];
    rgb_[i + 2] = frame.colour[i];
  }
  cachedFrameNumber_ = frameNumber;
}

void FrameSource::Fill(OniSensorType sensor, int width, int height, int frameNumber, void* out) {
  // A still table shows its first frame for ever (noise included).
  if (scene_.turnSeconds <= 0.0) frameNumber = 0;
  std::lock_guard<std::mutex> lock(cacheMutex_);
  Render(width, height, frameNumber);
  if (sensor == ONI_SENSOR_DEPTH) {
    std::memcpy(out, depth_.data(), depth_.size() * sizeof depth_[0]);
  } else {
    std::memcpy(out, rgb_.data(), rgb_.size());
  }
}
