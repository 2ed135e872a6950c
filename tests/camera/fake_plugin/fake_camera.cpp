// A camera plug-in without hardware: its answers come from environment
// variables and every call it receives is logged on stdout, so tests can
// check what libcamhub did with it. Built once per omitted export as well.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "camhub.h"

// Exports, under unmangled C names with default visibility, a factory that builds a FakeCamera, a
// deleter that logs whether it got an object, and a point converter that writes the fixed values
// 1, 2 and 3. Each export can be compiled out with its own FAKE_OMIT_ macro. GetFrame writes only
// the first three colour bytes and the first depth value, so a caller can check its buffers for
// exactly those values.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Gives fallback only when the variable is unset; a variable that is set but empty gives the empty
// string.
std::string Setting(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : fallback;
}

class FakeCamera : public ulvo::IDepthCam {
 public:
  ~FakeCamera() override { std::printf("fake: ~FakeCamera\n"); }

  bool InitCamera(const char* configPath) override {
    std::printf("fake: InitCamera %s\n", configPath);
    // Only the exact text "1" counts as success; unset defaults to "1", so "0", "true" or an empty
    // value all make init fail.
    return Setting("FAKE_CAMERA_INIT", "1") == "1";
  }

  bool GetFrame(unsigned char* bgr, unsigned short* depth) override {
    std::printf("fake: GetFrame\n");
    bgr[0] = 7;
    bgr[1] = 8;
    bgr[2] = 9;
    depth[0] = 1234;
    return true;
  }

  const char* GetSerialNumber() override {
    const std::string serial = Setting("FAKE_CAMERA_SERIAL", "FAKE-0001");
    // A fresh heap copy on each call, which this class never frees; a changed FAKE_CAMERA_SERIAL
    // shows in the next call.
    char* text = new char[serial.size() + 1];
    std::memcpy(text, serial.c_str(), serial.size() + 1);
    return text;
  }
};

}  // namespace

#ifndef FAKE_OMIT_CreateCamera
FAKE_EXPORT ulvo::IDepthCam* CreateCamera(int* status, char* deviceName) {
  *status = std::atoi(Setting("FAKE_CAMERA_STATUS", "0").c_str());
  // snprintf cuts a longer name to fit kDeviceNameBytes, terminator included.
  std::snprintf(deviceName, ulvo::kDeviceNameBytes, "%s", Setting("FAKE_CAMERA_NAME", "FakeCam").c_str());
  std::printf("fake: CreateCamera\n");
  return new FakeCamera();
}
#endif

#ifndef FAKE_OMIT_DeleteCamera
FAKE_EXPORT void DeleteCamera(ulvo::IDepthCam* camera) {
  std::printf("fake: DeleteCamera %s\n", camera != nullptr ? "object" : "null");
  delete camera;
}
#endif

#ifndef FAKE_OMIT_ConvertDepthTo3DWorld
FAKE_EXPORT void ConvertDepthTo3DWorld(float* xyz, ulvo::IDepthCam* camera, RoiRect* roi) {
  std::printf("fake: ConvertDepthTo3DWorld %s roi %d %d %d %d\n", camera != nullptr ? "object" : "null",
              roi->x, roi->y, roi->width, roi->height);
  xyz[0] = 1.0f;
  xyz[1] = 2.0f;
  xyz[2] = 3.0f;
}
#endif
