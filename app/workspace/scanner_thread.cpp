#include "workspace/scanner_thread.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "shell/input_state.h"
#include "shell/scan_cells.h"
#include "shell/startup.h"
#include "workspace/frame_recording.h"
#include "workspace/scan_device.h"

namespace {

constexpr auto kIdlePause = std::chrono::milliseconds(1);

// Distance rating of the depth frame: 30 bands, sampled every 24th column and
// 16th row, a band needs 10 samples.
constexpr int kRatingBins = 30;
constexpr int kRatingStepX = 24;
constexpr int kRatingStepY = 16;
constexpr int kRatingMinCount = 10;
// The QS10 delivers depth in 100 um units.
constexpr float kQs10DepthScale = 10.0f;
constexpr double kDepthSumDivisor = 30000.0;
constexpr int kBorderPixels = 5;

// Clears scannerThreadAlive (set by the starter) however the thread ends, so
// the stop sequence never waits for a thread that is gone.
struct AliveFlag {
  ~AliveFlag() { scannerThreadAlive.store(false); }
};

// The running scan's pace, for the one line that closes it: frames fed to
// the scanner, the frames it fused (tracked), and when the first was fed.
// Scanner thread only.
struct ScanPace {
  int fed = 0;
  int fused = 0;
  std::chrono::steady_clock::time_point firstFed;
};
ScanPace scanPace;

void ParkWhileSuspended() {
  if (!scannerSuspendRequested.load()) return;
  scannerThreadParked.store(true);
  while (scannerSuspendRequested.load()) std::this_thread::sleep_for(kIdlePause);
  scannerThreadParked.store(false);
}

// Frame part of a cycle; false when the grab failed. A camera that sent no
// frame within its bounded wait is given up: the scan pages end the scan or
// the preview and tell the user, and the device is not read again.
bool TakeFrame() {
  ScanDevice& d = scanDevice;
  auto* depth = reinterpret_cast<unsigned short*>(d.grabDepth.data);
  if (!d.scanCamera->GetFrame(d.grabColour.data, depth)) {
    std::cout << "The camera stopped sending frames" << std::endl;
    cameraStoppedSending.store(true);
    return false;
  }
  d.grabColour.copyTo(d.scanColour);
  convertDepthTo3DWorld(d.cloudFrame.data(), d.scanCamera, d.deviceRoi);
  d.depthmapProcess->Process(depth, d.cloudFrame.data(), d.workDepthColour.data);
  depthSumLevel.store(DepthSumLevelOf(d.grabDepth));
  const float scale = HashString(cameraDeviceName.c_str()) == HashString("QS10") ? kQs10DepthScale : 1.0f;
  depthRangeBin.store(d.depthmapProcess->DepthRangeEvaluation(depth, kRatingBins, kRatingStepX, kRatingStepY,
                                                              d.depthRatingArea, kRatingMinCount, scale));
  // Recorded before ScanData mirrors the colour and the points in place.
  // One request a frame: presses that came while it was written stay for
  // the next cycles' frames.
  if (recordFrameRequested.load() > 0) {
    ExportCameraFrameFiles();
    recordFrameRequested.fetch_sub(1);
  }
  PublishShownFrame(d);
  return true;
}

void FeedScanner() {
  ScanDevice& d = scanDevice;
  if (scanPace.fed++ == 0) scanPace.firstFed = std::chrono::steady_clock::now();
  bool ok = false;
  try {
    ok = d.scannerProcess->ScanData(d.scanColour.data, d.cloudFrame.data(), d.frameWidth, d.frameHeight,
                                    d.workScanPreview.data);
  } catch (std::exception* e) {
    std::cout << e->what() << std::endl;
    return;
  }
  lastFrameTracked.store(ok);
  scanPace.fused += ok ? 1 : 0;
  if (!ok) DrawImageBorder(d.workScanPreview.data, d.frameWidth, d.frameHeight);
  PublishShownPreview(d);
}

// "Scan pace: F frames fused of N fed in S s (R frames/s)", from the first
// frame fed to the stop; then the count starts anew for the next scan.
void ReportScanPace() {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - scanPace.firstFed).count();
  char line[128];
  std::snprintf(line, sizeof line, "Scan pace: %d frames fused of %d fed in %.2f s (%.1f frames/s)",
                scanPace.fused, scanPace.fed, seconds, seconds > 0.0 ? scanPace.fused / seconds : 0.0);
  std::cout << line << std::endl;
  scanPace = ScanPace{};
}

void FinishPendingScan() {
  // A device freed while the thread was parked took its scanner along.
  if (scanDevice.scannerProcess == nullptr) return;
  void* result = nullptr;
  try {
    result = scanDevice.scannerProcess->FinishScan();
  } catch (std::exception* e) {
    std::cout << e->what() << std::endl;
    return;
  }
  auto* mesh = static_cast<TriangleMesh*>(result);
  if (mesh == nullptr) return;
  // A mesh the compositor has not taken yet (a quick retry) is replaced.
  if (TriangleMesh* displaced = finishedScanMesh.exchange(mesh)) ReleaseTriMeshModel(displaced);
  // The new scan exists nowhere on disk yet.
  isMeshSaved.store(false);
  hasNewMesh.store(true);
  std::cout << "Finish scannerThreadProc! mesh adress = " << static_cast<void*>(mesh) << std::endl;
}

}  // namespace

void RunScannerCycle(bool& scanPending) {
  ParkWhileSuspended();
  const bool frameTaken = isCameraReady.load() && !cameraStoppedSending.load() && TakeFrame();
  if (isScanning.load()) {
    // Only a frame of this cycle is fed: without an open device there is no
    // frame and perhaps no scanner.
    if (frameTaken) {
      FeedScanner();
      scanPending = true;
    }
  } else if (scanPending) {
    scanPending = false;
    ReportScanPace();
    FinishPendingScan();
  }
  scannerCycleCount.fetch_add(1);
  if (!frameTaken) std::this_thread::sleep_for(kIdlePause);
}

void scannerThreadProc() {
  AliveFlag alive;
  bool scanPending = false;
  try {
    for (;;) RunScannerCycle(scanPending);
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    scannerThreadAlive.store(false);
    getchar();
  }
}

void DrawImageBorder(unsigned char* image, int cols, int rows) {
  for (int r = 0; r < rows; ++r) {
    const bool edgeRow = r < kBorderPixels || r > rows - 1 - kBorderPixels;
    for (int c = 0; c < cols; ++c) {
      if (!edgeRow && c >= kBorderPixels && c <= cols - 1 - kBorderPixels) continue;
      unsigned char* pixel = image + (size_t(r) * cols + c) * 3;
      pixel[0] = 0x00;
      pixel[1] = 0xFF;
      pixel[2] = 0xFF;
    }
  }
}

float DepthSumLevelOf(const cv::Mat& depth) {
  const cv::Scalar sum = cv::sum(depth);
  return static_cast<float>((sum[0] + sum[1] + sum[2] + sum[3]) / kDepthSumDivisor);
}

void PublishShownFrame(ScanDevice& d) {
  std::lock_guard<std::mutex> lock(frameLock);
  d.grabColour.copyTo(d.shownColour);
  d.workDepthColour.copyTo(d.shownDepthColour);
  hasNewFrame = true;
}

void PublishShownPreview(ScanDevice& d) {
  std::lock_guard<std::mutex> lock(frameLock);
  d.workScanPreview.copyTo(d.shownScanPreview);
}
