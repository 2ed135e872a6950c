#pragma once

// The texts the scan device, the scanner thread and the offline scan show
// or log, exactly as users and log readers know them.
namespace scan_texts {

constexpr const char* kCameraInitCaption = "Camera initialization failed";
constexpr const char* kCameraInitText =
    "Please check 'camera.json' file and camera configuration files.If all settings are correct, please "
    "check camera firmware version.";
constexpr const char* kUnsupportedDeviceCaption = "ScannerProcess::Init(), unsupported device";
constexpr const char* kMissingScanConfigText = "Please create scan3d_config.txt in resolution folder";
constexpr const char* kMissingScanConfigCaption = "Error of configurations";

// Our own, for a scan device whose configuration cannot be used; the reason
// follows.
constexpr const char* kSetUpFailedText = "The camera could not be set up";

constexpr const char* kOfflineCaption = "Offline 3D Scan";
constexpr const char* kOfflineJsonText = "Open 'offline3dscan.json' file failure! Please check file!";
constexpr const char* kOfflineFailedText =
    "Offline 3D scan failed, please check source file(.bin) and parameters in 'offline3dscan.json'";
constexpr const char* kOfflineCameraText =
    "Failed to connect camera! Please check that 'camera.json' matches the camera type.";
constexpr const char* kProgressWindowName = "Offline Scan3D Progress";

// Our own, for a frame the S key could not record; the file and the reason
// follow.
constexpr const char* kRecordCaption = "Record Frame";
constexpr const char* kRecordFailedText = "The frame could not be recorded; its files were removed.";
// Our own reason, after a frame file's path, for a FIFO, device or socket in
// its place.
constexpr const char* kRecordNotRegularFile = "Not a regular file";

}  // namespace scan_texts
