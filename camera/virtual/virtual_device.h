#pragma once

#include <chrono>

#include "frame_pacer.h"
#include "frame_source.h"
#include "oni_driver_api.h"
#include "virtual_scene.h"

// The virtual QS10: a depth and a colour sensor, its serial number and
// depth-to-colour registration, with the scene's failure switches.
class VirtualDevice : public oni::driver::DeviceBase {
 public:
  VirtualDevice(const VirtualScene& scene, oni::driver::DriverServices& driverServices);

  OniStatus getSensorInfoList(OniSensorInfo** sensorInfos, int* numSensors) override;
  oni::driver::StreamBase* createStream(OniSensorType sensorType) override;
  void destroyStream(oni::driver::StreamBase* stream) override;
  OniStatus setProperty(int propertyId, const void* data, int dataSize) override;
  OniStatus getProperty(int propertyId, void* data, int* dataSize) override;
  OniBool isPropertySupported(int propertyId) override;
  OniBool isImageRegistrationModeSupported(OniImageRegistrationMode mode) override;
  // OpenNI2 calls this on the reader's thread while it waits for a frame.
  OniStatus tryManualTrigger() override;

 private:
  const VirtualScene& scene_;
  oni::driver::DriverServices& driverServices_;
  const std::chrono::steady_clock::time_point epoch_;
  FrameSource source_;
  FramePacer pacer_;
  OniSensorInfo sensors_[2];
  // OpenNI2 serialises property calls per device; no frame thread reads it.
  int registrationMode_ = ONI_IMAGE_REGISTRATION_OFF;
};
