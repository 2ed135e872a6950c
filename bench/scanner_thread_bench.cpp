// The scanner thread's own work per cycle at 1280x720, besides the camera and
// the library calls: the copy handed to ScanData, the depth sum, and the
// shown images published under frameLock (frame and, while scanning, the
// preview); and how long one cycle holds frameLock. Frames are the
// turntable's rendering of the built-in object, so the sums see real depth.
// Recording (the S key, files of 15.7 MB) is timed apart: it runs once per
// key release, not per cycle.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <opencv2/imgproc.hpp>

#include "shell/scan_cells.h"
#include "shell/startup.h"
#include "support/temp_folder.h"
#include "turntable_renderer.h"
#include "workspace/frame_recording.h"
#include "workspace/image_rotation.h"
#include "workspace/scanner_thread.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// A scan device's images at 1280x720 holding a rendered frame.
void FillDevice() {
  static bool filled = false;
  if (filled) return;
  filled = true;
  turntable::TurntableSettings settings;
  settings.width = kWidth;
  settings.height = kHeight;
  settings.intrinsics = turntable::DefaultIntrinsics(kWidth, kHeight);
  turntable::TurntableRenderer renderer(turntable::BuiltInObject(), settings);
  turntable::Frame frame;
  renderer.Render(0, &frame);
  ScanDevice& d = scanDevice;
  d.frameWidth = kWidth;
  d.frameHeight = kHeight;
  d.grabColour = cv::Mat(kHeight, kWidth, CV_8UC3);
  std::memcpy(d.grabColour.data, frame.colour.data(), frame.colour.size());
  d.grabDepth = cv::Mat(kHeight, kWidth, CV_16UC1);
  std::memcpy(d.grabDepth.data, frame.depth.data(), frame.depth.size() * 2);
  d.cloudFrame.assign(size_t(kWidth) * kHeight * 3, 0.0f);
  turntable::ConvertDepthToCloud(frame.depth.data(), kWidth, kHeight, settings.intrinsics,
                                 d.cloudFrame.data());
  for (cv::Mat* image : {&d.scanColour, &d.workDepthColour, &d.workScanPreview, &d.shownColour,
                         &d.shownDepthColour, &d.shownScanPreview}) {
    *image = cv::Mat::zeros(kHeight, kWidth, CV_8UC3);
  }
  d.grabColour.copyTo(d.workDepthColour);
  d.grabColour.copyTo(d.workScanPreview);
}

// One scanning cycle's own work.
void BM_ScannerCycleOwnWork(benchmark::State& state) {
  FillDevice();
  ScanDevice& d = scanDevice;
  for (auto _ : state) {
    d.grabColour.copyTo(d.scanColour);
    benchmark::DoNotOptimize(DepthSumLevelOf(d.grabDepth));
    PublishShownFrame(d);
    PublishShownPreview(d);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScannerCycleOwnWork)->Unit(benchmark::kMillisecond)->UseRealTime();

// The longest hold of frameLock in a cycle: the frame's two shown images.
void BM_FrameLockHold(benchmark::State& state) {
  FillDevice();
  for (auto _ : state) {
    PublishShownFrame(scanDevice);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameLockHold)->Unit(benchmark::kMillisecond)->UseRealTime();

// One recorded frame (three files into a scratch work folder).
void BM_RecordFrame(benchmark::State& state) {
  FillDevice();
  test_support::TempFolder folder;
  std::snprintf(workFolder, sizeof workFolder, "%s", folder.Path().c_str());
  for (auto _ : state) {
    frameRecordCount.store(0);
    ExportCameraFrameFiles();
  }
}
BENCHMARK(BM_RecordFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The preview's quarter turn of a 1280x720 frame: exact, and the turn
// through the interpolating path (an angle just off the quarter) followed by
// the resample back to 720 x 1280 that the fitted size made necessary.
void BM_PreviewQuarterTurnExact(benchmark::State& state) {
  FillDevice();
  for (auto _ : state) benchmark::DoNotOptimize(RotateImageFit(scanDevice.grabColour, -90.0).data);
}
BENCHMARK(BM_PreviewQuarterTurnExact)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewQuarterTurnInterpolated(benchmark::State& state) {
  FillDevice();
  cv::Mat resized;
  for (auto _ : state) {
    const cv::Mat turned = RotateImageFit(scanDevice.grabColour, -90.001);
    cv::resize(turned, resized, cv::Size(kHeight, kWidth), 0, 0, cv::INTER_LANCZOS4);
    benchmark::DoNotOptimize(resized.data);
  }
}
BENCHMARK(BM_PreviewQuarterTurnInterpolated)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
