#pragma once

// Renders a mesh on a turntable into the registered frames a QS10 delivers:
// depth in 100 um units, BGR colour and the point grid of the plug-in's
// pinhole conversion; knows the true camera pose of every frame.
#include <cstdint>
#include <vector>

#include "scene_mesh.h"

namespace turntable {

// Pinhole intrinsics of the colour camera, pixels.
struct CameraIntrinsics {
  double fx, fy, cx, cy;
};

// 640x480: fx = fy = 500, principal point at the centre; 1280x720: the same
// field of view (fx = fy = 1000, centre 640, 360).
CameraIntrinsics DefaultIntrinsics(int width, int height);

struct TurntableSettings {
  int width = 640;
  int height = 480;
  CameraIntrinsics intrinsics = DefaultIntrinsics(640, 480);
  double secondsPerTurn = 40.0;
  double framesPerSecond = 30.0;
  // The vertical axis crosses the optical axis at this depth (the middle of
  // the QS10's middle depth window, 200 to 450 mm).
  double axisDepthMm = 325.0;
  double depthNoiseMm = 0.0;  // standard deviation of Gaussian depth noise
  double dropoutRate = 0.0;   // share of object pixels that lose their depth
  uint32_t seed = 1;          // noise and dropouts repeat for equal seeds
};

// Noise figures used when a caller simply switches noise on.
constexpr double kDefaultNoiseMm = 0.5;
constexpr double kDefaultDropoutRate = 0.02;

// One frame as the camera delivers it.
struct Frame {
  std::vector<uint16_t> depth;       // width x height, 100 um units, 0 = none
  std::vector<uint8_t> colour;       // width x height x 3, B G R
  std::vector<int32_t> triangleIds;  // visible object triangle per pixel, -1 = none
};

// Depth in 100 um units to a point grid in mm (x right, y up, z away), as the
// QS10 plug-in converts it; a depth of 0 gives (0, 0, 0).
void ConvertDepthToCloud(const uint16_t* depth, int width, int height, const CameraIntrinsics& k, float* xyz);

class TurntableRenderer {
 public:
  // object: centred on the origin, y up, mm.
  TurntableRenderer(SceneMesh object, const TurntableSettings& settings);

  const TurntableSettings& Settings() const { return settings_; }
  // Turn of the table at a frame, degrees (counter-clockwise seen from above).
  double AngleDegrees(int frame) const;
  // Frames in one full turn.
  int FramesPerTurn() const;

  // Renders a frame (depth, colour, triangle ids), with noise when set.
  void Render(int frame, Frame* out) const;

  // The true pose of a frame: maps its points, mirrored in x as the scan
  // mirrors them, into the scan's world (the mirrored first frame). Row-major
  // 3x4.
  void TruePose(int frame, double pose[12]) const;

  // The object where the scan's world holds it: placed for frame 0 and
  // mirrored in x. Triangle indices match the ids of Render.
  SceneMesh GroundTruthMesh() const;

  // The turning axis in the scan's world (a point on it; the axis is y).
  Point3f AxisPoint() const;

 private:
  void PlaceVertices(int frame, std::vector<Point3f>* placed) const;

  SceneMesh object_;
  TurntableSettings settings_;
};

// Writes one line per frame: the frame index and the 12 entries of its true
// pose; false when the file cannot be written.
bool WriteTruePoses(const TurntableRenderer& renderer, int frames, const std::string& path);

}  // namespace turntable
