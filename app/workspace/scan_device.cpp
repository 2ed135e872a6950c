#include "workspace/scan_device.h"

#include <array>
#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <thread>

#include "platform/dialogs.h"
#include "shell/app_config.h"
#include "shell/editor_settings.h"
#include "shell/fixed_hover.h"
#include "shell/gui_resources.h"
#include "shell/scan_cells.h"
#include "shell/scan_config.h"
#include "shell/startup.h"
#include "shell/ui_text_table.h"
#include "workspace/scan_config_keys.h"
#include "workspace/scan_texts.h"
#include "workspace/scanner_thread.h"

namespace {

constexpr auto kFinalizePause = std::chrono::milliseconds(100);
constexpr auto kStopPause = std::chrono::milliseconds(500);
constexpr auto kStopPoll = std::chrono::milliseconds(1);
constexpr unsigned kStopCycles = 2;
// Volume pitch of every live scan at 1280 columns, mm.
const double kHdVolumePitch = std::sqrt(0.5);
// The camera configuration's keys: the stream size and the two rates.
const std::array<const char*, 4> kStreamKeys = {"stream-width", "stream-height", "depth-stream-fps",
                                                "rgb-stream-fps"};
constexpr int kIndexPage = 1;
// A camera that cannot be opened ends the program as a failure.
constexpr int kCameraFailureStatus = 1;

int SizeIndexOfName(const std::string& name) {
  if (name == "medium") return ulvo::RangeParam_Middle;
  if (name == "large") return ulvo::RangeParam_Long;
  return ulvo::RangeParam_Short;
}

// Releases every object, image and texture of the scan device.
void ReleaseScanDevice() {
  ScanDevice& d = scanDevice;
  deviceFrameWidth.store(0);
  for (cv::Mat* image :
       {&d.grabColour, &d.scanColour, &d.grabDepth, &d.workDepthColour, &d.workScanPreview}) {
    image->release();
  }
  {
    std::lock_guard<std::mutex> lock(frameLock);
    d.shownColour.release();
    d.shownDepthColour.release();
    d.shownScanPreview.release();
    hasNewFrame = false;
  }
  std::vector<float>().swap(d.cloudFrame);
  if (d.previewTexture != 0) {
    glDeleteTextures(1, &d.previewTexture);
    d.previewTexture = 0;
  }
  delete d.scanCamera;
  d.scanCamera = nullptr;
  delete d.depthmapProcess;
  d.depthmapProcess = nullptr;
  delete d.scannerProcess;
  d.scannerProcess = nullptr;
}

void MakeFrameImages(int width, int height) {
  ScanDevice& d = scanDevice;
  for (cv::Mat* image : {&d.grabColour, &d.scanColour, &d.workDepthColour, &d.workScanPreview}) {
    *image = cv::Mat::zeros(height, width, CV_8UC3);
  }
  d.grabDepth = cv::Mat::zeros(height, width, CV_16UC1);
  d.cloudFrame.assign(size_t(width) * height * 3, 0.0f);
  std::lock_guard<std::mutex> lock(frameLock);
  d.shownColour = cv::Mat::zeros(height, width, CV_8UC3);
  d.shownDepthColour = cv::Mat::zeros(height, width, CV_8UC3);
  d.shownScanPreview = cv::Mat::zeros(height, width, CV_8UC3);
}

// The thread is "running" for the stop sequence while it is alive and has
// not parked at the window's close request.
bool ScannerThreadRunning() { return scannerThreadAlive.load() && !scannerThreadParked.load(); }

}  // namespace

uint64_t HashString(const char* text) {
  constexpr uint64_t kOffsetBasis = 0xcbf29ce484222325ULL;
  constexpr uint64_t kPrime = 0x100000001b3ULL;
  uint64_t hash = kOffsetBasis;
  for (const char* c = text; *c != '\0'; ++c) {
    const auto byte = static_cast<int64_t>(static_cast<signed char>(*c));
    hash ^= static_cast<uint64_t>(byte);
    hash *= kPrime;
  }
  return hash;
}

int DeviceTypeOfName(const std::string& name) {
  struct Known {
    const char* name;
    int type;
  };
  static const Known kKnown[] = {{"QS10", ulvo::ScannerDevice_QS10},
                                 {"QD200", ulvo::ScannerDevice_QD200},
                                 {"QD250", ulvo::ScannerDevice_QD250},
                                 {"QD280", ulvo::ScannerDevice_QD280},
                                 {"D415", ulvo::ScannerDevice_D415}};
  if (name.empty()) return 0;
  const uint64_t hash = HashString(name.c_str());
  for (const Known& known : kKnown) {
    if (hash == HashString(known.name)) return known.type;
  }
  return 0;
}

bool InitCameraKeepingTheReason(ulvo::Camera& camera, const std::string& configPath) {
  try {
    return camera.InitCamera(configPath.c_str(), std::string());
  } catch (const std::exception& error) {
    throw std::runtime_error(SetUpFailureReason(error));
  }
}

std::string CameraInitFailureText(const std::string& reason) {
  std::string text = scan_texts::kCameraInitText;
  if (!reason.empty()) text += " " + reason;
  return text;
}

std::string CameraConfigPath() {
  const std::string path = ScanConfigMap[sizeModeName].path;
  if (path.empty()) {
    throw std::runtime_error(ScanConfigFilePath(workFolder, cameraDeviceName, resolutionName) +
                             " names no camera configuration file for the size \"" + sizeModeName + "\".");
  }
  return path;
}

bool InitScanDevice() {
  ScanDevice& d = scanDevice;
  auto parser = std::make_unique<ulvo::JsonParser>();
  const std::string path = CameraConfigPath();
  parser->Read(path);
  // Every key the camera reads, checked here so that a bad one is named with
  // its file.
  std::array<int, kStreamKeys.size()> stream{};
  for (size_t k = 0; k < kStreamKeys.size(); ++k) stream[k] = RequiredInt(*parser, path, kStreamKeys[k]);
  const int width = stream[0], height = stream[1];
  parser.reset();

  delete d.scanCamera;
  d.scanCamera = new ulvo::Camera();
  if (!InitCameraKeepingTheReason(*d.scanCamera, path)) {
    const std::string text = CameraInitFailureText(d.scanCamera->InitFailure());
    std::cout << scan_texts::kCameraInitCaption << ":" << text << std::endl;
    platform::MessageBox(text, std::string(scan_texts::kCameraInitCaption), MB_OK);
    TerminateSelf(kCameraFailureStatus);
  }

  const RoiRect full{0, 0, width, height};
  roiTable[resolutionName] = {full, full, full};
  std::cout << "Stream Width = " << width << std::endl;
  std::cout << "Stream Height = " << height << std::endl;

  d.sizeIndex = SizeIndexOfName(sizeModeName);
  d.deviceRoi = roiTable[resolutionName][d.sizeIndex];
  d.frameWidth = d.deviceRoi.width;
  d.frameHeight = d.deviceRoi.height;
  d.depthRatingArea = {0, height, width, 0};
  std::cout << "ROI info:"
            << "x=" << d.deviceRoi.x << ",y=" << d.deviceRoi.y << ",width=" << d.deviceRoi.width
            << ",height=" << d.deviceRoi.height << std::endl;

  if (const char* serial = d.scanCamera->GetSerialNumber()) {
    std::cout << "Connected Device Serial Number : " << serial << std::endl;
    delete[] serial;
  }

  // The scan state is process-wide: the old scanner's destructor releases
  // the shared work buffers, so it goes before the new one is made.
  delete d.scannerProcess;
  d.scannerProcess = nullptr;
  d.scannerProcess = new ulvo::ScannerProcess;
  const int type = DeviceTypeOfName(cameraDeviceName);
  bool ready = false;
  if (type == 0) {
    platform::MessageBox(cameraDeviceName, std::string(scan_texts::kUnsupportedDeviceCaption), MB_OK);
  } else {
    ready = d.scannerProcess->Init(d.frameWidth, d.frameHeight, static_cast<ulvo::ScannerDeviceType>(type),
                                   static_cast<ulvo::RangeParam_lib>(d.sizeIndex), nullptr, std::string());
  }
  if (!ready) {
    // A scanner without its preset must never be fed frames.
    ReleaseScanDevice();
    return false;
  }

  // The filter copies the depth window that Init set.
  d.depthmapProcess = new ulvo::DepthmapProcess(d.frameWidth, d.frameHeight, d.scannerProcess->context);
  if (d.frameWidth == 1280) {
    SetScannerConfigFloatMember(d.scannerProcess->context, 0, static_cast<float>(kHdVolumePitch));
    std::cout << "Set 3D reconstruction volume pitch = " << kHdVolumePitch << std::endl;
  }
  MakeFrameImages(d.frameWidth, d.frameHeight);
  deviceFrameWidth.store(d.frameWidth);
  CreateTexture(&d.previewTexture);
  return true;
}

void FinalizeDevice() {
  std::cout << "Finalize device" << std::endl;
  std::this_thread::sleep_for(kFinalizePause);
  ReleaseScanDevice();
}

void StopScannerUse() {
  isScanning.store(false);
  isCameraReady.store(false);
  // Counted from here: the second cycle completed after this point started
  // with both flags clear, so it finished any pending scan and then left the
  // scan device alone.
  const unsigned start = scannerCycleCount.load();
  std::this_thread::sleep_for(kStopPause);
  while (ScannerThreadRunning() && scannerCycleCount.load() - start < kStopCycles) {
    std::this_thread::sleep_for(kStopPoll);
  }
  // The thread has let go of the device whose grab failed.
  cameraStoppedSending.store(false);
}

void StopScanning() {
  StopScannerUse();
  FinalizeDevice();
}

namespace {

// A box with the "Error" caption of the user's language.
void ShowScanErrorBox(const std::string& text) {
  platform::MessageBox(platform::FromUtf8(text), ErrorCaption(Editor.LanguageIndex), MB_OK);
}

// InitScanDevice, with a set-up that throws (a configuration file or key
// that cannot be used) released and told to the user in a box that names
// the file or key. Whether the device is open.
bool OpenScanDevice() {
  try {
    return InitScanDevice();
  } catch (const std::exception& error) {
    const std::string reason = SetUpFailureReason(error);
    ReleaseScanDevice();
    std::cout << "Scan device set-up failed: " << reason << std::endl;
    ShowScanErrorBox(std::string(scan_texts::kSetUpFailedText) + " (size \"" + sizeModeName + "\", " +
                     resolutionName + "):\n" + reason);
    return false;
  }
}

// Steps 4 and 5 of a switch: open the device unless it is open, start the
// thread after the first successful open. A device that cannot be opened
// leaves the user on the index page (the set-up page has no way back) with
// the arrow cursor. Whether the device is open.
bool OpenDeviceAndThread() {
  if (!isCameraReady.load()) isCameraReady.store(OpenScanDevice());
  if (!scannerThreadStarted && isCameraReady.load()) {
    scannerThreadStarted = true;
    // Alive from the start, so the stop sequence never takes a thread that
    // has not run yet for one that has ended.
    scannerThreadAlive.store(true);
    StartThread(&scannerThreadProc);
  }
  if (isCameraReady.load()) return true;
  currentPage = kIndexPage;
  SetCursorResource(IDC_ARROW);
  return false;
}

}  // namespace

void SwitchResolution(const std::string& resolution) {
  SetWaitCursor();
  fixedHover.stop.store(false);
  fixedHover.retry.store(false);
  StopScanning();
  const std::string previous = resolutionName;
  resolutionName = resolution;
  std::string problem;
  Init3DscanConfig(ScanConfigMap, workFolder, cameraDeviceName.c_str(), resolutionName.c_str(), &problem);
  if (ScanConfigMap.empty()) {
    platform::MessageBox(std::string(scan_texts::kMissingScanConfigText) + "\n" + problem,
                         std::string(scan_texts::kMissingScanConfigCaption), MB_OK);
  }
  if (!OpenDeviceAndThread()) {
    // The next Scan opens the resolution that worked before.
    resolutionName = previous;
    Init3DscanConfig(ScanConfigMap, workFolder, cameraDeviceName.c_str(), resolutionName.c_str());
  }
  SetCursorResource(IDC_ARROW);
}

void SwitchSizeMode(const std::string& sizeMode) {
  SetWaitCursor();
  StopScanning();
  fixedHover.stop.store(false);
  fixedHover.retry.store(false);
  const std::string previous = sizeModeName;
  sizeModeName = sizeMode;
  // The next Scan opens the size that worked before.
  if (!OpenDeviceAndThread()) sizeModeName = previous;
  SetCursorResource(IDC_ARROW);
}

void StartScannerThread() { OpenDeviceAndThread(); }

void CreateTexture(GLuint* texture) {
  glGenTextures(1, texture);
  glBindTexture(GL_TEXTURE_2D, *texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void UploadTexture(const void* rgb, GLuint* texture, int width, int height) {
  glBindTexture(GL_TEXTURE_2D, *texture);
  // RGB rows of an odd width are not 4-byte aligned.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}
