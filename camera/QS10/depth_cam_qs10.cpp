#include "depth_cam_qs10.h"

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>

#include "frame_copy.h"
#include "qs10_vendor_properties.h"
#include "stream_config.h"

namespace {

// How long a frame read waits before it counts as failed, and the
// application ends the scan with the camera: long enough for a stream's first frame, or any
// frame, on a busy machine (a second was not: the scanner thread ended
// while the camera merely ran late), short enough that the scanner's stop
// sequence never hangs on a stalled or unplugged camera.
constexpr int kFrameWaitMs = 10000;
constexpr int kSerialNumberBytes = 128;
constexpr int kColorBytesPerPixel = 3;
constexpr int kDepthBytesPerPixel = 2;

void PrintStreamMode(const char* label, const OniVideoMode& mode) {
  std::cout << label << " video mode - FPS=" << mode.fps << ", X=" << mode.resolutionX
            << ", Y=" << mode.resolutionY << "\n";
}

// OpenNI2's extended error on one line: its context lines are joined, so
// that the reason stays the last line this plug-in prints.
std::string ExtendedErrorLine() {
  std::string line;
  for (const char* c = oniGetExtendedError(); *c != '\0'; ++c) {
    const bool space = *c == '\n' || *c == '\r' || *c == '\t' || *c == ' ';
    if (!space) {
      line.push_back(*c);
    } else if (!line.empty() && line.back() != ' ') {
      line.push_back(' ');
    }
  }
  if (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// Sets mode on the stream and reports whether the driver kept it: a driver
// that refuses a mode leaves its own, and frames of another size follow.
// failure says why it was not kept.
bool ApplyStreamMode(openni::VideoStream& stream, const OniVideoMode& mode, const char* label,
                     std::string& failure) {
  OniStreamHandle handle = stream._getHandle();
  oniStreamSetProperty(handle, ONI_STREAM_PROPERTY_VIDEO_MODE, &mode, sizeof mode);
  OniVideoMode actual{};
  int size = sizeof actual;
  oniStreamGetProperty(handle, ONI_STREAM_PROPERTY_VIDEO_MODE, &actual, &size);
  PrintStreamMode(label, actual);
  if (actual.resolutionX == mode.resolutionX && actual.resolutionY == mode.resolutionY &&
      actual.pixelFormat == mode.pixelFormat) {
    return true;
  }
  failure = std::string(label) + " video mode was not accepted: requested " +
            std::to_string(mode.resolutionX) + "x" + std::to_string(mode.resolutionY) + " format " +
            std::to_string(mode.pixelFormat);
  std::cout << failure << "\n";
  return false;
}

// The status texts of one stream's start-up.
struct StreamTexts {
  const char* createFailure;
  const char* modeLabel;
  const char* startFailure;
  const char* errorLine;
};
const StreamTexts kDepthStreamTexts{"Cannot create depth stream on device: ", "Depth",
                                    "Cannot start depth stream: ", "DepthCamQS10 startDepthStream error\n"};
const StreamTexts kColorStreamTexts{
    "Cannot create color stream on device: ", "RGB Image",
    "Cannot start color stream: ", "DepthCamQS10 startRGBImageStream error\n"};

// Creates the stream on the device, sets and checks its mode and starts it;
// a failing step prints its lines and says why in failure.
bool StartStream(openni::Device& device, openni::VideoStream& stream, openni::SensorType sensor,
                 const OniVideoMode& mode, const StreamTexts& texts, std::string& failure) {
  bool started = false;
  if (stream.create(device, sensor) != openni::STATUS_OK) {
    failure = texts.createFailure + ExtendedErrorLine();
    std::cout << failure << "\n";
  } else if (ApplyStreamMode(stream, mode, texts.modeLabel, failure)) {
    started = stream.start() == openni::STATUS_OK;
    if (!started) {
      failure = texts.startFailure + ExtendedErrorLine();
      std::cout << failure << "\n";
    }
  }
  if (!started) std::cout << texts.errorLine;
  return started;
}

// Releases the frame held from the previous read, then waits a bounded time
// for the next one and holds it.
bool ReadHeldFrame(openni::VideoStream& stream, OniFrame*& held) {
  if (held != nullptr) {
    oniFrameRelease(held);
    held = nullptr;
  }
  OniStreamHandle handle = stream._getHandle();
  int readyIndex = -1;
  if (oniWaitForAnyStream(&handle, 1, &readyIndex, kFrameWaitMs) != ONI_STATUS_OK) return false;
  OniFrame* frame = nullptr;
  if (oniStreamReadFrame(handle, &frame) != ONI_STATUS_OK || frame == nullptr) return false;
  held = frame;
  return true;
}

// OpenNI2 looks for camera drivers only beside the copy of itself that was
// loaded. LD_LIBRARY_PATH wins over the plug-in's RUNPATH, and a copy found
// there never sees the drivers in this plug-in's folder: say so.
void ReportForeignOpenNI2() {
  static const int anchor = 0;
  Dl_info self{}, openni{};
  if (dladdr(&anchor, &self) == 0 || dladdr(reinterpret_cast<void*>(&oniInitialize), &openni) == 0 ||
      self.dli_fname == nullptr || openni.dli_fname == nullptr) {
    return;
  }
  const std::filesystem::path ours = std::filesystem::path(self.dli_fname).lexically_normal().parent_path();
  const std::filesystem::path loaded = std::filesystem::path(openni.dli_fname).lexically_normal();
  if (loaded.parent_path() != ours) {
    std::cout << "DepthCamQS10 uses " << loaded.string() << ", not the copy in " << ours.string()
              << "; camera drivers are looked up in "
              << (loaded.parent_path() / "OpenNI2" / "Drivers").string() << "\n";
  }
}

char* NewText(const char* text) {
  const size_t length = std::strlen(text);
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length + 1);
  return copy;
}

}  // namespace

DepthCamQS10::~DepthCamQS10() {
  if (heldColorFrame != nullptr) oniFrameRelease(heldColorFrame);
  if (heldDepthFrame != nullptr) oniFrameRelease(heldDepthFrame);
  depthStream.destroy();
  colorStream.destroy();
  device.close();
  for (; openniInitCount_ > 0; --openniInitCount_) oniShutdown();
}

bool DepthCamQS10::InitCamera(const char* configPath) {
  failure_.clear();
  bool opened = false;
  try {
    opened = Initialise(configPath);
  } catch (const std::bad_alloc&) {
    std::cout << "DepthCamQS10 out of memory\n";
    failure_ = "out of memory";
  }
  // Last, so that whoever reads the log (libcamhub, for the box) finds why.
  if (!opened) std::cout << "DepthCamQS10 initialization failed: " << failure_ << std::endl;
  return opened;
}

bool DepthCamQS10::Initialise(const char* configPath) {
  const CameraStreamConfig config = ReadCameraStreamConfig(configPath);
  PrintCameraStreamConfig(config);
  failure_ = StreamSizeProblem(config);
  if (!failure_.empty()) return false;
  streamWidth = config.streamWidth;
  streamHeight = config.streamHeight;
  depthFps = config.depthFps;
  rgbFps = config.rgbFps;

  ReportForeignOpenNI2();
  if (oniInitialize(ONI_API_VERSION) != ONI_STATUS_OK) {
    failure_ = "OpenNI2 could not be initialised: " + ExtendedErrorLine();
    std::cout << "After initialization: " << oniGetExtendedError() << "\n";
    std::cout << "DepthCamQS10 initial error\n";
    return false;
  }
  ++openniInitCount_;
  std::cout << "DepthCamQS10 initial ok\n";

  if (device.open(openni::ANY_DEVICE) != openni::STATUS_OK) {
    failure_ = "Cannot open device: " + ExtendedErrorLine();
    std::cout << failure_ << "\n";
    std::cout << "DepthCamQS10 opendevice error\n";
    return false;
  }
  const openni::DeviceInfo& info = device.getDeviceInfo();
  std::cout << "--- Deivec Info ---\n"
            << "Name:" << info.getName() << "\n"
            << "URI:" << info.getUri() << "\n"
            << "USB Product ID:" << info.getUsbProductId() << "\n"
            << "USB Vendor ID:" << info.getUsbVendorId() << "\n"
            << "Vendor:" << info.getVendor() << "\n"
            << "-------------------\n"
            << "DepthCamQS10 opendevice ok\n";

  depthMode.fps = depthFps;
  std::cout << "DepthCamQS10 setDepthFPS ok\n";
  depthMode.resolutionX = streamWidth;
  depthMode.resolutionY = streamHeight;
  std::cout << "DepthCamQS10 setDepthResolution ok\n";
  depthMode.pixelFormat = ONI_PIXEL_FORMAT_DEPTH_100_UM;
  std::cout << "DepthCamQS10 setDepthFormat ok\n";
  colorMode.fps = rgbFps;
  std::cout << "DepthCamQS10 setRGBImageFPS ok\n";
  colorMode.resolutionX = streamWidth;
  colorMode.resolutionY = streamHeight;
  std::cout << "DepthCamQS10 setRGBImageResolution ok\n";
  colorMode.pixelFormat = ONI_PIXEL_FORMAT_RGB888;
  std::cout << "DepthCamQS10 setRGBImageFormat ok\n";

  if (!StartDepthStream() || !StartColorStream() || !ReadColorIntrinsics()) return false;
  // Registration is switched on only once both streams run.
  return EnableImageRegistration();
}

bool DepthCamQS10::StartDepthStream() {
  if (!StartStream(device, depthStream, openni::SENSOR_DEPTH, depthMode, kDepthStreamTexts, failure_))
    return false;
  std::cout << "DepthCamQS10 startDepthStream ok\n";
  return true;
}

bool DepthCamQS10::StartColorStream() {
  if (!StartStream(device, colorStream, openni::SENSOR_COLOR, colorMode, kColorStreamTexts, failure_))
    return false;
  colorStream.getProperty(ONI_STREAM_PROPERTY_HORIZONTAL_FOV, &horizontalFov);
  colorStream.getProperty(ONI_STREAM_PROPERTY_VERTICAL_FOV, &verticalFov);
  std::cout << "Color Horizontal FOV : " << horizontalFov << "\n";
  std::cout << "Color Vertical FOV : " << verticalFov << "\n";
  std::cout << "DepthCamQS10 startRGBImageStream ok\n";
  return true;
}

bool DepthCamQS10::ReadColorIntrinsics() {
  const int properties[4] = {qs10::kPropertyFx, qs10::kPropertyFy, qs10::kPropertyCx, qs10::kPropertyCy};
  double values[4] = {0.0, 0.0, 0.0, 0.0};
  bool read = true;
  for (int i = 0; i < 4; ++i) {
    int size = sizeof values[i];
    read = read && colorStream.getProperty(properties[i], &values[i], &size) == openni::STATUS_OK &&
           size == int(sizeof values[i]) && std::isfinite(values[i]);
  }
  if (read && values[0] > 0.0 && values[1] > 0.0) {
    intrinsics_ = {values[0], values[1], values[2], values[3]};
  } else {
    // Without the vendor properties the pinhole model follows from the
    // field of view, centred on the image.
    const bool fovUsable =
        horizontalFov > 0.0f && horizontalFov < M_PI && verticalFov > 0.0f && verticalFov < M_PI;
    if (!fovUsable) {
      failure_ = "the color stream has neither intrinsics nor a usable field of view";
      std::cout << "DepthCamQS10 has neither color intrinsics nor a usable field of view\n";
      return false;
    }
    std::cout << "Color module intrinsics unavailable, derived from the field of view\n";
    intrinsics_.fx = streamWidth / (2.0 * std::tan(horizontalFov / 2.0));
    intrinsics_.fy = streamHeight / (2.0 * std::tan(verticalFov / 2.0));
    intrinsics_.cx = streamWidth / 2.0;
    intrinsics_.cy = streamHeight / 2.0;
  }
  std::cout << "Color moudle intrinsic:\n"
            << "fx = " << intrinsics_.fx << "\n"
            << "fy = " << intrinsics_.fy << "\n"
            << "cx = " << intrinsics_.cx << "\n"
            << "cy = " << intrinsics_.cy << "\n";
  return true;
}

bool DepthCamQS10::EnableImageRegistration() {
  if (oniDeviceIsImageRegistrationModeSupported(device._getHandle(), ONI_IMAGE_REGISTRATION_DEPTH_TO_COLOR)) {
    std::cout << "===== ImageRegistration mode is supported =====\n";
    const int mode = ONI_IMAGE_REGISTRATION_DEPTH_TO_COLOR;
    if (oniDeviceSetProperty(device._getHandle(), ONI_DEVICE_PROPERTY_IMAGE_REGISTRATION, &mode,
                             sizeof mode) == ONI_STATUS_OK) {
      std::cout << "DepthCamQS10 openImageRegistration ok\n";
      return true;
    }
    failure_ = "Failed to set imageRegistration mode";
  } else {
    failure_ = "ImageRegistration mode is not supported";
  }
  std::cout << "ERROR: " << failure_ << "\n";
  std::cout << "DepthCamQS10 openImageRegistration error\n";
  return false;
}

void DepthCamQS10::ZeroColor(unsigned char* bgr) const {
  if (bgr != nullptr) std::memset(bgr, 0, size_t(streamWidth) * streamHeight * kColorBytesPerPixel);
}

void DepthCamQS10::ZeroDepth(unsigned short* depth) const {
  if (depth != nullptr) std::memset(depth, 0, size_t(streamWidth) * streamHeight * sizeof *depth);
}

bool DepthCamQS10::ReadCheckedFrame(openni::VideoStream& stream, OniFrame*& held, OniPixelFormat format,
                                    int bytesPerPixel, const char* kind) {
  if (!ReadHeldFrame(stream, held)) {
    std::cout << "DepthCamQS10 read " << kind << " frame error\n";
    return false;
  }
  if (!FrameMatches(*held, streamWidth, streamHeight, format, bytesPerPixel)) {
    std::cout << "DepthCamQS10 " << kind << " frame " << held->width << "x" << held->height
              << " does not match the configured stream\n";
    return false;
  }
  return true;
}

bool DepthCamQS10::GetFrame(unsigned char* bgr, unsigned short* depth) {
  // Before a configuration was read the stream size is 0 and nothing is
  // zeroed; afterwards every buffer that cannot be filled is. Colour comes
  // first: when it fails, depth is not read and its buffer stays as it was.
  if (!colorStream.isValid() || bgr == nullptr ||
      !ReadCheckedFrame(colorStream, heldColorFrame, ONI_PIXEL_FORMAT_RGB888, kColorBytesPerPixel, "color")) {
    ZeroColor(bgr);
    return false;
  }
  CopyRgbFrameToBgr(*heldColorFrame, bgr);

  if (!depthStream.isValid() || depth == nullptr ||
      !ReadCheckedFrame(depthStream, heldDepthFrame, ONI_PIXEL_FORMAT_DEPTH_100_UM, kDepthBytesPerPixel,
                        "depth")) {
    ZeroDepth(depth);
    return false;
  }
  CopyDepthFrame(*heldDepthFrame, depth);
  return true;
}

const char* DepthCamQS10::GetSerialNumber() {
  try {
    // An unopened device has no handle to ask.
    if (!device.isValid()) return NewText("");
    char serial[kSerialNumberBytes] = {};
    int size = sizeof serial;
    device.getProperty(ONI_DEVICE_PROPERTY_SERIAL_NUMBER, serial, &size);
    serial[kSerialNumberBytes - 1] = '\0';
    return NewText(serial);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void DepthCamQS10::ConvertDepthTo3DWorld(float* xyz) const {
  if (!depthStream.isValid() || heldDepthFrame == nullptr) return;
  // The caller sized xyz from the configured stream; a frame of any other
  // shape would be written past it.
  if (!FrameMatches(*heldDepthFrame, streamWidth, streamHeight, ONI_PIXEL_FORMAT_DEPTH_100_UM,
                    kDepthBytesPerPixel)) {
    std::cout << "DepthCamQS10 depth frame does not match the configured stream, nothing converted\n";
    return;
  }
  ConvertDepthFrameToWorld(*heldDepthFrame, intrinsics_, xyz);
}
