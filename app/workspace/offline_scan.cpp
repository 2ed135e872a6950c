#include "workspace/offline_scan.h"

#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "camhub.h"
#include "platform/dialogs.h"
#include "platform/progress_window.h"
#include "platform/window.h"
#include "shell/app_config.h"
#include "shell/gui_resources.h"
#include "shell/input_state.h"
#include "shell/mesh_history.h"
#include "shell/scan_cells.h"
#include "shell/scan_config.h"
#include "shell/startup.h"
#include "workspace/recorded_frames.h"
#include "workspace/scan_config_keys.h"
#include "workspace/scan_device.h"
#include "workspace/scan_texts.h"

char offlineDeviceName[256] = {};
int offlineCameraStatus = 0;

namespace {

constexpr int kEditPage = 4;

// The progress picture: 640 x 256, light blue, the percentage in white.
constexpr int kProgressRows = 256;
constexpr int kProgressCols = 640;
const cv::Scalar kProgressBackground(255, 128, 128);
const cv::Point kProgressTextOrigin(24, 232);
constexpr double kProgressTextScale = 9.0;
constexpr int kProgressTextThickness = 20;

void ShowProgress(int index, int frames) {
  cv::Mat image(kProgressRows, kProgressCols, CV_8UC3, kProgressBackground);
  cv::putText(image, OfflineProgressText(index, frames), kProgressTextOrigin, cv::FONT_HERSHEY_SIMPLEX,
              kProgressTextScale, cv::Scalar(255, 255, 255), kProgressTextThickness, cv::LINE_8);
  platform::ShowProgressImage(scan_texts::kProgressWindowName, image.data, image.cols, image.rows);
}

void OfflineBox(const char* text) {
  platform::MessageBox(std::string(text), std::string(scan_texts::kOfflineCaption), MB_OK);
}

// Opens the configured camera for its model name and sets up a fresh
// scanner with the middle preset; false when either fails. The camera is
// closed again whatever happens, also when its configuration throws.
bool SetUpOfflineScanner(int width, int height) {
  ScanDevice& d = scanDevice;
  bool cameraReady = false;
  {
    const std::string configPath = CameraConfigPath();
    const auto camera = std::make_unique<ulvo::Camera>(offlineCameraStatus, offlineDeviceName);
    cameraReady = InitCameraKeepingTheReason(*camera, configPath);
  }
  if (!cameraReady) {
    OfflineBox(scan_texts::kOfflineCameraText);
    return false;
  }
  // The scan state is process-wide: the old scanner goes first.
  delete d.scannerProcess;
  d.scannerProcess = nullptr;
  d.scannerProcess = new ulvo::ScannerProcess;

  const int type = DeviceTypeOfName(offlineDeviceName);
  if (type == 0) {
    platform::MessageBox(std::string(offlineDeviceName), std::string(scan_texts::kUnsupportedDeviceCaption),
                         MB_OK);
    return false;
  }
  if (!d.scannerProcess->Init(width, height, static_cast<ulvo::ScannerDeviceType>(type),
                              ulvo::RangeParam_Middle, nullptr, std::string())) {
    return false;
  }
  if (width == 1280) {
    const double pitch = GetScannerConfigFloatMember(d.scannerProcess->context, 0);
    const double scaled = std::sqrt(0.5) * pitch;
    SetScannerConfigFloatMember(d.scannerProcess->context, 0, static_cast<float>(scaled));
    std::cout << "Original Volume Pitch = " << pitch << std::endl;
    std::cout << "Set Volume Pitch = " << scaled << std::endl;
  }
  return true;
}

// Closes the progress window when it goes, also when a frame throws.
class ProgressWindow {
 public:
  void Show(int index, int frames) {
    ShowProgress(index, frames);
    shown_ = true;
  }
  ~ProgressWindow() {
    if (shown_) platform::CloseProgressWindow(scan_texts::kProgressWindowName);
  }

 private:
  bool shown_ = false;
};

// The box of a failed offline scan: the text the user knows, then the reason.
void OfflineBox(const char* text, const std::string& reason) {
  std::cout << "Offline 3D scan failed: " << reason << std::endl;
  OfflineBox((std::string(text) + "\n" + reason).c_str());
}

}  // namespace

TriangleMesh* OfflineScanFromFrames(const char* folder, int width, int height, int frames) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return nullptr;
  if (!SetUpOfflineScanner(width, height)) return nullptr;

  // Zero-filled, and skipped frames are never fused, so nothing
  // uninitialised reaches the volume.
  cv::Mat colour = cv::Mat::zeros(height, width, CV_8UC3);
  cv::Mat depth = cv::Mat::zeros(height, width, CV_16UC1);
  cv::Mat points = cv::Mat::zeros(height, width, CV_32FC3);
  cv::Mat preview = cv::Mat::zeros(height, width, CV_8UC3);
  // The files decide how many frames there are: a number in the parameters
  // far beyond them must not keep the program reading missing files, and a
  // frame cut short (a recording onto a full disk) ends the recording.
  frames = CountRecordedFrames(folder, frames, width, height);
  ProgressWindow progress;
  for (int i = 0; i < frames; ++i) {
    const FramePaths paths = RecordedFramePaths(folder, static_cast<unsigned>(i));
    if (!ReadCameraFrameFiles(paths.colour.c_str(), paths.depth.c_str(), paths.cloud.c_str(), colour.data,
                              reinterpret_cast<unsigned short*>(depth.data),
                              reinterpret_cast<float*>(points.data), width, height)) {
      // Changed since it was counted: what is left is not a whole frame.
      std::cout << "Recorded frames end at frame " << i << " of " << frames
                << ": its files could not be read whole" << std::endl;
      break;
    }
    // The recorded points were filtered when they were recorded; the depth
    // is not used.
    scanDevice.scannerProcess->ScanData(colour.data, reinterpret_cast<float*>(points.data), width, height,
                                        preview.data);
    progress.Show(i, frames);
  }
  return static_cast<TriangleMesh*>(scanDevice.scannerProcess->FinishScan());
}

void RunOfflineScan() {
  const std::string file = std::string(workFolder) + "/offline3dscan.json";
  // Opened without waiting for a writer: a FIFO here is a file that cannot
  // be opened, not a scan that never starts.
  if (const std::string problem = ulvo::RegularFileProblem(file); !problem.empty()) {
    std::cout << "Open file failure! Please check file path!" << std::endl;
    OfflineBox(scan_texts::kOfflineJsonText, file + ": " + problem);
    return;
  }
  OfflineScanParameters parameters;
  try {
    parameters = ReadOfflineScanParameters(file);
  } catch (const std::exception& error) {
    OfflineBox(scan_texts::kOfflineJsonText, SetUpFailureReason(error));
    return;
  }
  if (!OfflineScanParametersAreValid(parameters)) {
    OfflineBox(scan_texts::kOfflineFailedText,
               "offline3dscan.json: width " + std::to_string(parameters.width) + ", height " +
                   std::to_string(parameters.height) + ", frame " + std::to_string(parameters.frames) +
                   " cannot size the frames");
    return;
  }
  // "dir" is taken as written, relative to the work folder.
  const std::string folder = std::string(workFolder) + "/" + parameters.dir;
  // Frames of another resolution would be fused as garbage rows.
  if (const std::string mismatch = RecordingMismatch(folder, parameters); !mismatch.empty()) {
    OfflineBox(scan_texts::kOfflineFailedText, mismatch);
    return;
  }
  TriangleMesh* mesh = nullptr;
  try {
    mesh = OfflineScanFromFrames(folder.c_str(), parameters.width, parameters.height, parameters.frames);
  } catch (const std::exception& error) {
    OfflineBox(scan_texts::kOfflineFailedText, SetUpFailureReason(error));
    return;
  }
  if (mesh == nullptr) {
    OfflineBox(scan_texts::kOfflineFailedText);
    return;
  }
  // libtarvel3d refuses to release a mesh the comparison lends.
  if (TriangleMesh* replaced = pObj[0]; replaced != nullptr) ReleaseTriMeshModel(replaced);
  pObj[0] = mesh;
  ClearMeshHistoryFiles();  // the steps of the mesh it replaced are not this one's
  // The new scan exists nowhere on disk yet.
  isMeshSaved.store(false);
  hasNewMesh.store(true);
  currentPage = kEditPage;
  if (mainWindow != nullptr) mainWindow->SwapBuffers();
}
