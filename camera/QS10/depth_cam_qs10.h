#pragma once

#include <OpenNI.h>

#include <string>

#include "camhub.h"
#include "depth_to_world.h"

// The QS10 depth camera over OpenNI2: a depth stream in 100 µm units and an
// RGB888 colour stream of the same size, depth registered to colour.
class DepthCamQS10 : public ulvo::IDepthCam {
 public:
  DepthCamQS10() = default;
  ~DepthCamQS10() override;
  DepthCamQS10(const DepthCamQS10&) = delete;
  DepthCamQS10& operator=(const DepthCamQS10&) = delete;

  // Reads the configuration file, starts OpenNI2, opens any device, starts
  // both streams, reads the colour intrinsics and turns registration on.
  // Prints one status line per step, and on failure a last line that says
  // why; configuration errors throw.
  bool InitCamera(const char* configPath) override;
  // Reads colour (as B, G, R) then depth, each with a bounded wait. The
  // buffer that could not be filled is zeroed and the result is false.
  bool GetFrame(unsigned char* bgr, unsigned short* depth) override;
  // The device's serial number as a new[] text; empty without a device.
  const char* GetSerialNumber() override;

  // Converts the held depth frame into millimetre points; writes nothing
  // without one or when it does not match the configured size.
  void ConvertDepthTo3DWorld(float* xyz) const;

 private:
  bool Initialise(const char* configPath);
  bool StartDepthStream();
  bool StartColorStream();
  bool ReadColorIntrinsics();
  bool EnableImageRegistration();
  // Reads the next frame of stream into held and checks it against the
  // configured stream; logs why when it cannot be used.
  bool ReadCheckedFrame(openni::VideoStream& stream, OniFrame*& held, OniPixelFormat format,
                        int bytesPerPixel, const char* kind);
  void ZeroColor(unsigned char* bgr) const;
  void ZeroDepth(unsigned short* depth) const;

  openni::Device device;
  OniVideoMode depthMode{};
  OniVideoMode colorMode{};
  openni::VideoStream depthStream;
  openni::VideoStream colorStream;
  OniFrame* heldDepthFrame = nullptr;
  OniFrame* heldColorFrame = nullptr;
  int32_t streamWidth = 0, streamHeight = 0;
  int32_t depthFps = 0, rgbFps = 0;
  ColorIntrinsics intrinsics_;
  float horizontalFov = 0.0f, verticalFov = 0.0f;
  // Why the last InitCamera failed; printed as its last line.
  std::string failure_;
  // Successful oniInitialize calls this object owes an oniShutdown; OpenNI2
  // crashes on a later initialise after an unbalanced shutdown.
  int openniInitCount_ = 0;
};
