#pragma once

#include <OniCTypes.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "turntable_renderer.h"
#include "virtual_scene.h"

// The virtual camera's optics for a mode: the turntable renderer's pinhole
// intrinsics and the fields of view that follow from them.
struct VirtualOptics {
  turntable::CameraIntrinsics intrinsics;
  float horizontalFov;  // radians
  float verticalFov;    // radians
};
VirtualOptics OpticsForMode(int width, int height);

// Renders the scene's frames once for both streams of a device: depth in
// 100 µm units and RGB888, registered (both through the colour optics).
class FrameSource {
 public:
  FrameSource(const VirtualScene& scene, int frameRate);

  // Copies the depth (ONI_SENSOR_DEPTH) or colour channel of frame number
  // frameNumber at width x height into out (tightly packed rows).
  void Fill(OniSensorType sensor, int width, int height, int frameNumber, void* out);
  // The turntable frame shown at seconds after the device opened.
  int FrameNumberAt(double seconds) const { return int(seconds * frameRate_); }
  // The moment after the device opened that turntable frame frameNumber shows.
  double SecondsOfFrame(int frameNumber) const { return double(frameNumber) / frameRate_; }

 private:
  void Render(int width, int height, int frameNumber);

  const VirtualScene scene_;
  const int frameRate_;
  turntable::SceneMesh object_;
  // Guards everything below: both stream threads fill from the last frame.
  std::mutex cacheMutex_;
  std::unique_ptr<turntable::TurntableRenderer> renderer_;
  int cachedFrameNumber_ = -1;
  std::vector<uint16_t> depth_;
  std::vector<uint8_t> rgb_;
};
