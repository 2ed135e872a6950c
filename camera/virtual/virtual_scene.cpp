/*
 * Turns a parsed scene file into a VirtualScene, checking each key's type and range and refusing
 * the whole scene at the first bad value. Absent keys take fallbacks, several of them
 * VirtualScene's own initial values. The helpers signal refusal by throwing std::invalid_argument.
 * ReadVirtualScene catches any std::exception, turns it into failure text and returns an empty
 * result.
 */
#include "virtual_scene.h"

#include <exception>
#include <iostream>
#include <stdexcept>

#include "camhub.h"
#include "tarvel3d/mesh_api.h"
#include "tarvel3d/mesh_files.h"

namespace {

using boost::property_tree::ptree;

constexpr double kMinDistanceMm = 50.0;
constexpr double kMaxDistanceMm = 5000.0;
constexpr int kMaxFrameRate = 1000;
// 127 characters plus the terminating zero fill 128 bytes.
constexpr size_t kMaxSerialBytes = 127;  // fits the 128-byte property read

// The value at key, or fallback when the key is absent. A value that does
// not read as T refuses the scene: silently taking the fallback would let a
// test believe it had switched something on.
template <typename T>
T ReadValue(const ptree& tree, const char* key, T fallback) {
  // Keys are dotted property-tree paths: "plane.tilt-deg" is tilt-deg inside plane.
  const auto node = tree.get_child_optional(key);
  if (!node) return fallback;
  const boost::optional<T> value = node->get_value_optional<T>();
  if (!value) throw std::invalid_argument(std::string(key) + " has a value of the wrong type");
  return *value;
}

double ReadRange(const ptree& tree, const char* key, double fallback, double lo, double hi) {
  const double value = ReadValue(tree, key, fallback);
  // Written as a negated test so that NaN, which fails both comparisons, is refused too.
  if (!(value >= lo && value <= hi)) {
    throw std::invalid_argument(std::string(key) + " out of range");
  }
  return value;
}

void ReadColor(const ptree& tree, uint8_t rgb[3]) {
  const auto color = tree.get_child_optional("plane.color");
  // When plane.color is absent, rgb keeps the caller's values. When present, its three children
  // fill rgb in order, e.g. [255, 128, 0].
  if (!color) return;
  if (color->size() != 3) throw std::invalid_argument("plane.color needs three values");
  int i = 0;
  for (const auto& channel : *color) {
    const boost::optional<int> value = channel.second.get_value_optional<int>();
    if (!value) throw std::invalid_argument("plane.color has a value of the wrong type");
    if (*value < 0 || *value > 255) throw std::invalid_argument("plane.color channel out of range");
    rgb[i++] = uint8_t(*value);
  }
}

VirtualFailures ReadFailures(const ptree& tree) {
  VirtualFailures f;
  f.noDevice = ReadValue(tree, "failures.no-device", false);
  f.depthCreate = ReadValue(tree, "failures.depth-create", false);
  f.colorCreate = ReadValue(tree, "failures.color-create", false);
  f.depthStart = ReadValue(tree, "failures.depth-start", false);
  f.colorStart = ReadValue(tree, "failures.color-start", false);
  f.modeRejected = ReadValue(tree, "failures.mode-rejected", false);
  f.noIntrinsics = ReadValue(tree, "failures.no-intrinsics", false);
  f.noRegistration = ReadValue(tree, "failures.no-registration", false);
  f.registrationFails = ReadValue(tree, "failures.registration-fails", false);
  f.shrunkFrames = ReadValue(tree, "failures.shrunk-frames", false);
  // The -1 fallback lies inside the range, and int() truncates fractions, e.g. 2.7 becomes 2.
  f.depthStallAfter = int(ReadRange(tree, "failures.depth-stall-after", -1, -1, 1e9));
  f.colorStallAfter = int(ReadRange(tree, "failures.color-stall-after", -1, -1, 1e9));
  return f;
}

std::shared_ptr<const turntable::SceneMesh> ReadMeshFile(const std::string& path) {
  TriangleMesh* mesh = ImportFile(path.c_str(), nullptr);
  auto scene = std::make_shared<turntable::SceneMesh>();
  const bool usable = turntable::SceneMeshFromTriangleMesh(mesh, scene.get());
  // The imported model is released before any throw, so neither outcome keeps it.
  ReleaseTriMeshModel(mesh);
  if (!usable) throw std::invalid_argument("no mesh could be read from " + path);
  return scene;
}

ScenePace ReadPace(const ptree& tree) {
  const std::string pace = ReadValue<std::string>(tree, "pace", "wall-clock");
  if (pace == "wall-clock") return ScenePace::kWallClock;
  if (pace == "per-read") return ScenePace::kPerRead;
  throw std::invalid_argument("pace must be \"wall-clock\" or \"per-read\"");
}

VirtualScene ParseScene(const ptree& tree) {
  VirtualScene scene;
  const std::string object = ReadValue<std::string>(tree, "object", "built-in");
  if (object == "plane") {
    scene.object = SceneObject::kPlane;
  } else if (object != "built-in") {
    scene.object = SceneObject::kMeshFile;
    scene.mesh = ReadMeshFile(object);
  }
  scene.planeTiltDeg = ReadRange(tree, "plane.tilt-deg", 0.0, -60.0, 60.0);
  scene.planePitchDeg = ReadRange(tree, "plane.pitch-deg", 0.0, -60.0, 60.0);
  ReadColor(tree, scene.planeRgb);
  // The fallback is the struct's own value, so an absent key keeps it.
  scene.distanceMm = ReadRange(tree, "distance-mm", scene.distanceMm, kMinDistanceMm, kMaxDistanceMm);
  scene.turnSeconds = ReadRange(tree, "turn-seconds", scene.turnSeconds, 0.0, 3600.0);
  // 0 leaves the rate to the device, which then uses its default.
  scene.frameRate = int(ReadRange(tree, "frame-rate", 0, 0, kMaxFrameRate));
  scene.pace = ReadPace(tree);
  scene.serial = ReadValue(tree, "serial", scene.serial);
  if (scene.serial.size() > kMaxSerialBytes) throw std::invalid_argument("serial too long");
  scene.depthNoiseMm = ReadRange(tree, "noise.depth-mm", 0.0, 0.0, 100.0);
  scene.dropoutRate = ReadRange(tree, "noise.dropout", 0.0, 0.0, 1.0);
  // The range spans the whole of uint32_t, and fractional values are truncated.
  scene.seed = uint32_t(ReadRange(tree, "noise.seed", 1, 0, 4294967295.0));
  scene.failures = ReadFailures(tree);
  return scene;
}

}  // namespace

// failure is written only when reading fails, and the same text also goes to stderr.
std::optional<VirtualScene> ReadVirtualScene(const std::string& path, std::string& failure) {
  try {
    // libcamhub's reader: it refuses files nested deep enough to overflow
    // the stack.
    return ParseScene(ulvo::JsonParser().Read(path));
  } catch (const std::exception& e) {
    failure = "scene file " + path + ": " + e.what();
    std::cerr << "[VirtualQS10] " << failure << std::endl;
    return std::nullopt;
  }
}
