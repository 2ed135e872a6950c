/*
 * Hands the QS10 camera to the host through C-linkage functions. DeleteCamera deletes the pointer
 * CreateCamera returned, and ConvertDepthTo3DWorld treats it as a DepthCamQS10 and ignores the
 * region argument.
 */
#include <cstring>
#include <new>

#include "camhub.h"
#include "depth_cam_qs10.h"

// The only symbols the plug-in exports (see exports.map); libcamhub binds
// them by name.
#define QS10_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
constexpr char kDeviceName[] = "QS10";
}

QS10_EXPORT ulvo::IDepthCam* CreateCamera(int* status, char* deviceName) {
  DepthCamQS10* camera = new (std::nothrow) DepthCamQS10();
  if (status != nullptr) *status = camera != nullptr ? 0 : -1;
  // Copies the terminating null too, five bytes in all, so deviceName must hold that many.
  if (deviceName != nullptr) std::memcpy(deviceName, kDeviceName, sizeof kDeviceName);
  return camera;
}

QS10_EXPORT void DeleteCamera(ulvo::IDepthCam* camera) { delete camera; }

QS10_EXPORT void ConvertDepthTo3DWorld(float* xyz, ulvo::IDepthCam* camera, RoiRect* /*roi*/) {
  if (camera == nullptr || xyz == nullptr) return;
  static_cast<const DepthCamQS10*>(camera)->ConvertDepthTo3DWorld(xyz);
}
