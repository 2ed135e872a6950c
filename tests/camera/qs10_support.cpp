/*
 * Runs test bodies in a child set up like the application. The child may first pin the plug-in's
 * own OpenNI2 copy, then changes into the run tree, and sets or clears TARVEL_VIRTUAL_QS10_SCENE
 * before calling the body. FrameBuffers sizes the buffers for one stream, and ReadFrameWithin
 * retries GetFrame until kFrameArrivalBound passes.
 */
#include "qs10_support.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

std::string RunDir() { return TARVEL_RUN_DIR; }

std::string TestConfig(const char* name) { return std::string(CAMERA_TEST_DATA_DIR) + "/" + name; }

SceneFile::SceneFile(const std::string& json) : path(dir.Write("scene.json", json)) {}

ChildOutcome RunWithVirtualCamera(const std::string& scenePath, const std::function<std::string()>& body,
                                  std::chrono::milliseconds timeout, OpenNI2Life openni2) {
  const bool pinned = openni2 == OpenNI2Life::kPinned;
  return RunInChild(
      [&] {
        // RTLD_NODELETE keeps the library in memory even after its last handle is closed.
        if (pinned) dlopen((RunDir() + "/camera/QS10/libOpenNI2.so.0").c_str(), RTLD_NOW | RTLD_NODELETE);
        if (chdir(RunDir().c_str()) != 0) return std::string("chdir failed");
        if (scenePath.empty()) {
          unsetenv("TARVEL_VIRTUAL_QS10_SCENE");
        } else {
          setenv("TARVEL_VIRTUAL_QS10_SCENE", scenePath.c_str(), 1);
        }
        return body();
      },
      timeout, pinned);
}

FrameBuffers::FrameBuffers(int width, int height, unsigned char bgrFill, unsigned short depthFill,
                           float xyzFill)
    : width(width),
      height(height),
      bgr(size_t(width) * height * 3, bgrFill),
      depth(size_t(width) * height, depthFill),
      xyz(size_t(width) * height * 3, xyzFill) {}

bool ReadFrameWithin(ulvo::Camera& camera, FrameBuffers& frame) {
  const auto deadline = std::chrono::steady_clock::now() + kFrameArrivalBound;
  // A do-while, so at least one read is tried even when the deadline has already passed.
  do {
    if (camera.GetFrame(frame.bgr.data(), frame.depth.data())) return true;
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}
