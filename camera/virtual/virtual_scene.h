#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "scene_mesh.h"

// The environment variable naming the scene file. Without it the driver
// reports no device, so it never shadows a real camera.
constexpr char kVirtualSceneVariable[] = "TARVEL_VIRTUAL_QS10_SCENE";

// Switches that make the virtual device fail the way real ones do.
struct VirtualFailures {
  bool noDevice = false;           // no device is reported
  bool depthCreate = false;        // the depth stream cannot be created
  bool colorCreate = false;        // the colour stream cannot be created
  bool depthStart = false;         // the depth stream fails to start
  bool colorStart = false;         // the colour stream fails to start
  bool modeRejected = false;       // every video mode request is refused
  bool noIntrinsics = false;       // stream properties 200-203 are unsupported
  bool noRegistration = false;     // depth-to-colour registration unsupported
  bool registrationFails = false;  // supported, but switching it on fails
  bool shrunkFrames = false;       // frames arrive at half the mode's size
  int depthStallAfter = -1;        // frames delivered before the stream stalls
  int colorStallAfter = -1;        // (-1: never)
};

enum class SceneObject { kBuiltIn, kPlane, kMeshFile };

// What turns the table: the wall clock, as a real turntable does, or each
// frame read, so that a slow reader sees the same turns as a fast one.
enum class ScenePace { kWallClock, kPerRead };

// A scene file (JSON). Keys, all optional:
//   "object": "built-in" (default), "plane" or the path of a mesh file
//             (OBJ, PLY, STL or tgl, millimetres, y up), turned about the
//             centre of its bounding box
//   "plane": {"tilt-deg": about y, "pitch-deg": about x, "color": [r, g, b]}
//   "distance-mm": depth of the turntable axis (325)
//   "turn-seconds": seconds per revolution, 0 = still (40)
//   "frame-rate": frames per second, overriding the requested mode's rate
//   "pace": "wall-clock" (default): frames come at the frame rate and show
//           the table as it stands at that moment; "per-read": a frame
//           comes only when a reader waits for one, and each shows the
//           table one frame period (1 / frame rate) further on
//   "serial": serial number text ("VQS10-000001")
//   "noise": {"depth-mm": sigma, "dropout": share 0..1, "seed": n}
//   "failures": {"no-device", "depth-create", "color-create", "depth-start",
//                "color-start", "mode-rejected", "no-intrinsics",
//                "no-registration", "registration-fails",
//                "shrunk-frames": booleans;
//                "depth-stall-after", "color-stall-after": frame counts}
struct VirtualScene {
  SceneObject object = SceneObject::kBuiltIn;
  std::shared_ptr<const turntable::SceneMesh> mesh;  // the mesh file's content
  double planeTiltDeg = 0.0;
  double planePitchDeg = 0.0;
  uint8_t planeRgb[3] = {200, 120, 40};
  double distanceMm = 325.0;
  double turnSeconds = 40.0;
  int frameRate = 0;  // 0: the mode's rate
  ScenePace pace = ScenePace::kWallClock;
  std::string serial = "VQS10-000001";
  double depthNoiseMm = 0.0;
  double dropoutRate = 0.0;
  uint32_t seed = 1;
  VirtualFailures failures;
};

// Reads and checks a scene file and the mesh file it names; prints the
// reason, keeps it in failure and returns nothing when either cannot be
// read or a value is out of range.
std::optional<VirtualScene> ReadVirtualScene(const std::string& path, std::string& failure);
