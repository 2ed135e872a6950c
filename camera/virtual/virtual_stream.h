#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "frame_pacer.h"
#include "frame_source.h"
#include "oni_driver_api.h"
#include "virtual_scene.h"

// The modes the virtual device lists for a sensor: 640x480 and 1280x720 at
// 30 fps, depth in 100 µm units, colour RGB888.
const OniVideoMode* VirtualModes(OniSensorType sensor, int* count);

// One depth or colour stream of the virtual device. A thread delivers
// frames at the mode's rate (or the scene's) while the stream runs, or, at
// the scene's per-read pace, whenever the device's pacer releases one.
class VirtualStream : public oni::driver::StreamBase {
 public:
  VirtualStream(OniSensorType sensor, const VirtualScene& scene, FrameSource& source, FramePacer& pacer,
                oni::driver::DriverServices& driverServices, std::chrono::steady_clock::time_point epoch);
  ~VirtualStream() override;

  OniStatus setProperty(int propertyId, const void* data, int dataSize) override;
  OniStatus getProperty(int propertyId, void* data, int* dataSize) override;
  OniBool isPropertySupported(int propertyId) override;
  int getRequiredFrameSize() override;
  OniStatus start() override;
  void stop() override;

 private:
  int BytesPerPixel() const;
  void Run(OniVideoMode runMode);
  void RunPerRead(OniVideoMode runMode);
  // Delivers turntable frame frameNumber, shown seconds after the device
  // opened, as the stream's frame frameIndex; paced: tells the pacer.
  void Deliver(const OniVideoMode& runMode, int frameNumber, double seconds, int frameIndex, bool paced);

  const OniSensorType sensor_;
  const VirtualScene& scene_;
  FrameSource& source_;
  FramePacer& pacer_;
  oni::driver::DriverServices& driverServices_;
  const std::chrono::steady_clock::time_point epoch_;
  // Changed by setProperty only while no frame thread runs; the thread
  // works on its own copy.
  OniVideoMode mode_;
  std::thread frameThread_;
  // Guards stopRequested_: stop() writes it, the frame thread waits on it.
  std::mutex stopMutex_;
  std::condition_variable stopSignal_;
  bool stopRequested_ = false;
};
