// The OpenNI2 driver of the virtual QS10. OpenNI2 loads it from the Drivers
// folder beside the libOpenNI2.so.0 it was loaded as.
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "oni_driver_api.h"
#include "virtual_device.h"
#include "virtual_scene.h"

namespace {

constexpr char kUriPrefix[] = "virtual-qs10://";
constexpr char kVendor[] = "Tarvel virtual camera";
constexpr char kName[] = "QS10";
// The serial number in the address of a device whose scene cannot be read.
constexpr char kUnreadableSceneSerial[] = "unreadable-scene";
constexpr uint16_t kUsbVendorId = 0x1d6b;  // Linux Foundation: never a real QS10
constexpr uint16_t kUsbProductId = 0x0104;

class VirtualDriver : public oni::driver::DriverBase {
 public:
  explicit VirtualDriver(OniDriverServices* services) : DriverBase(services) {}

  OniStatus initialize(oni::driver::DeviceConnectedCallback connected,
                       oni::driver::DeviceDisconnectedCallback disconnected,
                       oni::driver::DeviceStateChangedCallback stateChanged, void* cookie) override {
    DriverBase::initialize(connected, disconnected, stateChanged, cookie);
    // Only a named scene makes a device appear. A scene that cannot be read
    // makes one that refuses to open, so that the opener learns why.
    const char* path = std::getenv(kVirtualSceneVariable);
    if (path == nullptr || *path == '\0') return ONI_STATUS_OK;
    scene_ = ReadVirtualScene(path, sceneFailure_);
    if (scene_ && scene_->failures.noDevice) return ONI_STATUS_OK;
    std::memset(&info_, 0, sizeof info_);
    std::snprintf(info_.uri, sizeof info_.uri, "%s%s", kUriPrefix,
                  scene_ ? scene_->serial.c_str() : kUnreadableSceneSerial);
    std::snprintf(info_.vendor, sizeof info_.vendor, "%s", kVendor);
    std::snprintf(info_.name, sizeof info_.name, "%s", kName);
    info_.usbVendorId = kUsbVendorId;
    info_.usbProductId = kUsbProductId;
    deviceConnected(&info_);
    return ONI_STATUS_OK;
  }

  oni::driver::DeviceBase* deviceOpen(const char* uri, const char* /*mode*/) override {
    if (!IsOurs(uri)) return nullptr;
    if (!scene_) {
      getServices().errorLoggerAppend("VirtualQS10: %s", sceneFailure_.c_str());
      return nullptr;
    }
    return new (std::nothrow) VirtualDevice(*scene_, getServices());
  }

  void deviceClose(oni::driver::DeviceBase* device) override { delete device; }

  OniStatus tryDevice(const char* uri) override { return IsOurs(uri) ? ONI_STATUS_OK : ONI_STATUS_ERROR; }

  void shutdown() override {}

 private:
  bool IsOurs(const char* uri) const {
    return info_.uri[0] != '\0' && uri != nullptr && std::strcmp(uri, info_.uri) == 0;
  }

  std::optional<VirtualScene> scene_;
  std::string sceneFailure_;
  OniDeviceInfo info_{};
};

}  // namespace

ONI_EXPORT_DRIVER(VirtualDriver)
