/*
 * Presents the virtual QS10 to OpenNI2 as a device with a depth and a colour sensor, answering
 * serial-number and registration properties and applying the scene's failure switches. Every
 * stream it creates shares the device's one FrameSource, one FramePacer and start time, and holds
 * the scene by reference. In per-read pace, OpenNI2's manual triggers ask the pacer for a frame.
 */
#include "virtual_device.h"

#include <cstring>
#include <new>

#include "virtual_stream.h"

namespace {
// The turntable's pace when the scene leaves the rate to the mode.
constexpr int kDefaultFrameRate = 30;
}  // namespace

// A frame rate of 0 in the scene means the 30 fps default; index 0 of sensors_ is depth and index
// 1 is colour.
VirtualDevice::VirtualDevice(const VirtualScene& scene, oni::driver::DriverServices& driverServices)
    : scene_(scene),
      driverServices_(driverServices),
      epoch_(std::chrono::steady_clock::now()),
      source_(scene, scene.frameRate > 0 ? scene.frameRate : kDefaultFrameRate) {
  const OniSensorType types[2] = {ONI_SENSOR_DEPTH, ONI_SENSOR_COLOR};
  for (int i = 0; i < 2; ++i) {
    sensors_[i].sensorType = types[i];
    // OpenNI2 only reads the list; the driver API hands it out non-const.
    sensors_[i].pSupportedVideoModes =
        const_cast<OniVideoMode*>(VirtualModes(types[i], &sensors_[i].numSupportedVideoModes));
  }
}

OniStatus VirtualDevice::getSensorInfoList(OniSensorInfo** sensorInfos, int* numSensors) {
  *sensorInfos = sensors_;
  *numSensors = 2;
  return ONI_STATUS_OK;
}

oni::driver::StreamBase* VirtualDevice::createStream(OniSensorType sensorType) {
  const bool depth = sensorType == ONI_SENSOR_DEPTH;
  // Only depth and colour are offered, and the scene's create switches refuse either one. The
  // nothrow new also yields nullptr when allocation fails.
  if ((!depth && sensorType != ONI_SENSOR_COLOR) || (depth && scene_.failures.depthCreate) ||
      (!depth && scene_.failures.colorCreate)) {
    driverServices_.errorLoggerAppend("VirtualQS10: no stream of sensor type %d", int(sensorType));
    return nullptr;
  }
  return new (std::nothrow) VirtualStream(sensorType, scene_, source_, pacer_, driverServices_, epoch_);
}

// Streams come from createStream's new, so delete matches.
void VirtualDevice::destroyStream(oni::driver::StreamBase* stream) { delete stream; }

OniStatus VirtualDevice::setProperty(int propertyId, const void* data, int dataSize) {
  if (propertyId != ONI_DEVICE_PROPERTY_IMAGE_REGISTRATION) return ONI_STATUS_NOT_SUPPORTED;
  if (dataSize != int(sizeof(int))) return ONI_STATUS_BAD_PARAMETER;
  int requested;
  // Copying avoids assuming that data is aligned for int.
  std::memcpy(&requested, data, sizeof requested);
  // The supported-mode check comes first, so a mode refused by noRegistration reports
  // NOT_SUPPORTED, not ERROR; on any failure the stored mode is unchanged.
  if (!isImageRegistrationModeSupported(OniImageRegistrationMode(requested))) return ONI_STATUS_NOT_SUPPORTED;
  if (scene_.failures.registrationFails) {
    driverServices_.errorLoggerAppend("VirtualQS10: registration could not be switched");
    return ONI_STATUS_ERROR;
  }
  registrationMode_ = requested;
  return ONI_STATUS_OK;
}

OniStatus VirtualDevice::getProperty(int propertyId, void* data, int* dataSize) {
  if (propertyId == ONI_DEVICE_PROPERTY_SERIAL_NUMBER) {
    const size_t bytes = scene_.serial.size() + 1;
    // The copy includes the terminating zero, so a serial "ABC" needs 4 bytes, and dataSize is set
    // to the bytes written.
    if (*dataSize < int(bytes)) return ONI_STATUS_BAD_PARAMETER;
    std::memcpy(data, scene_.serial.c_str(), bytes);
    *dataSize = int(bytes);
    return ONI_STATUS_OK;
  }
  if (propertyId == ONI_DEVICE_PROPERTY_IMAGE_REGISTRATION) {
    if (*dataSize < int(sizeof registrationMode_)) return ONI_STATUS_BAD_PARAMETER;
    std::memcpy(data, &registrationMode_, sizeof registrationMode_);
    *dataSize = sizeof registrationMode_;
    return ONI_STATUS_OK;
  }
  return ONI_STATUS_NOT_SUPPORTED;
}

OniBool VirtualDevice::isPropertySupported(int propertyId) {
  return propertyId == ONI_DEVICE_PROPERTY_SERIAL_NUMBER ||
         propertyId == ONI_DEVICE_PROPERTY_IMAGE_REGISTRATION;
}

OniBool VirtualDevice::isImageRegistrationModeSupported(OniImageRegistrationMode mode) {
  if (mode == ONI_IMAGE_REGISTRATION_OFF) return TRUE;
  return mode == ONI_IMAGE_REGISTRATION_DEPTH_TO_COLOR && !scene_.failures.noRegistration;
}

OniStatus VirtualDevice::tryManualTrigger() {
  // Under wall-clock pace the trigger does nothing and still succeeds.
  if (scene_.pace == ScenePace::kPerRead) pacer_.Demand();
  return ONI_STATUS_OK;
}
