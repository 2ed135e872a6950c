#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "camhub.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

// The run tree: camera.json says QS10, camera/QS10/ holds the plug-in, the
// libOpenNI2.so.0 link and the virtual driver.
std::string RunDir();
std::string TestConfig(const char* name);  // a file of tests/camera/data

// A scene file for the virtual QS10 in a temporary folder.
struct SceneFile {
  test_support::TempFolder dir;
  std::string path;
  explicit SceneFile(const std::string& json);
};

// How a child treats OpenNI2's own memory. Pinned, the library stays loaded
// after the last camera, its process-wide state stays reachable and a leak
// report names only our code. Unloaded, it goes with the last camera as in
// the application, and its lost state hides every other leak report.
enum class OpenNI2Life { kPinned, kUnloaded };

// Runs body in a child whose root is the run tree and whose virtual device
// shows the scene (none when scenePath is empty).
ChildOutcome RunWithVirtualCamera(const std::string& scenePath, const std::function<std::string()>& body,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(60),
                                  OpenNI2Life openni2 = OpenNI2Life::kPinned);

// A ulvo::Camera frame's buffers for a stream size.
struct FrameBuffers {
  int width, height;
  std::vector<unsigned char> bgr;
  std::vector<unsigned short> depth;
  std::vector<float> xyz;
  FrameBuffers(int width, int height, unsigned char bgrFill = 0, unsigned short depthFill = 0,
               float xyzFill = 0.0f);
};

// Whether every element of values equals value.
template <typename T>
bool AllEqual(const std::vector<T>& values, T value) {
  for (const T& v : values) {
    if (v != value) return false;
  }
  return true;
}

// How long a test waits for a frame that must come. The camera gives up on a
// read after its own, shorter wait; a busy machine or a sanitizer build can take
// longer than that to render a first frame, so a test retries the read.
constexpr std::chrono::seconds kFrameArrivalBound{30};

// Reads one frame into frame's buffers, retrying failed reads until one
// succeeds or kFrameArrivalBound has passed; false when none came.
bool ReadFrameWithin(ulvo::Camera& camera, FrameBuffers& frame);
