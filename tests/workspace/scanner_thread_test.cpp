// The scanner thread: the rejected-frame border, the end of the thread on a
// failed grab and the stop sequence, the hand-off against the main thread,
// a recording that fails.
#include "workspace/scanner_thread.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "held_boxes.h"
#include "platform/messages.h"
#include "scan_child.h"
#include "shell/input_state.h"
#include "shell/scan_cells.h"
#include "shell/startup.h"
#include "support/file_size_limit.h"
#include "workspace/frame_recording.h"
#include "workspace/recorded_frames.h"
#include "workspace/scan_device.h"

namespace {

using testing::HasSubstr;

TEST(ScannerThread, BorderMarksFivePixelsOfEveryEdgeYellow) {
  const int cols = 13, rows = 11;
  std::vector<unsigned char> image(cols * rows * 3, 0x42);
  DrawImageBorder(image.data(), cols, rows);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const bool edge = r < 5 || r >= rows - 5 || c < 5 || c >= cols - 5;
      const unsigned char* p = &image[(r * cols + c) * 3];
      const std::vector<unsigned char> expected =
          edge ? std::vector<unsigned char>{0x00, 0xFF, 0xFF} : std::vector<unsigned char>{0x42, 0x42, 0x42};
      EXPECT_EQ(std::vector<unsigned char>(p, p + 3), expected) << "row " << r << " column " << c;
    }
  }
}

// The window's close handling parks the thread first; the stop then frees
// the device without waiting for cycles, and the parked thread runs none.
TEST(ScannerThread, ParkedThreadRunsNoCycleAndTheStopDoesNotWaitForIt) {
  ScanScene scene(kBuiltInScene);
  const ChildOutcome outcome = RunScanScenario(scene.path, "640x480", "medium", [] {
    StartScannerThread();
    if (!isCameraReady.load()) return std::string("device not open");
    if (!WaitForCycles(3)) return std::string(scannerThreadAlive.load() ? "no cycles" : "thread ended");
    isScanning.store(true);
    scannerSuspendRequested.store(true);
    if (!WaitFor([] { return scannerThreadParked.load(); })) return std::string("not parked");
    const unsigned cycles = scannerCycleCount.load();
    StopScanning();
    std::ostringstream result;
    if (scannerCycleCount.load() != cycles) result << "cycles ran while parked; ";
    if (!scannerThreadAlive.load()) result << "thread ended; ";
    return result.str();
  });
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "");
}

// S onto a full disk during a scan: the frame is not kept and its number
// stays, the box with the reason comes up once, and while it waits for the
// user the thread goes on scanning, serves the next S without a second box,
// and lets the stop sequence free the device.
TEST(ScannerThread, RecordingOntoAFullDiskIsToldOnceWhileTheScanGoesOn) {
  ScanScene scene(kBuiltInScene);
  const ChildOutcome outcome = RunScanScenario(scene.path, "640x480", "medium", [] {
    StartScannerThread();
    if (!isCameraReady.load()) return std::string("device not open");
    HeldBoxes& boxes = HeldBoxes::Install();
    isScanning.store(true);
    std::ostringstream result;
    {
      // The depth file (614400 bytes) is cut.
      FileSizeLimit full(100000);
      for (int press = 0; press < 2; ++press) {
        recordFrameRequested.store(true);
        if (!WaitFor([] { return !recordFrameRequested.load(); })) return std::string("request not served");
        if (!boxes.WaitForBoxes(1)) return std::string("no box");
      }
      if (!WaitForCycles(3)) result << "no cycles while the box is up; ";
    }
    StopScanning();
    const std::vector<HeldBoxes::Box> shown = boxes.Boxes();
    if (!boxes.LetGo()) result << "box not answered; ";
    const FramePaths paths = RecordedFramePaths(std::string(workFolder) + "/tmp", 0);
    if (shown.size() != 1) result << shown.size() << " boxes; ";
    if (!shown.empty() && shown[0].text.find(paths.depth + ": File too large") == std::string::npos)
      result << "box says " << shown[0].text << "; ";
    if (frameRecordCount.load() != 0) result << "count " << frameRecordCount.load() << "; ";
    if (std::filesystem::exists(paths.depth)) result << "depth000.bin left; ";
    return result.str();
  });
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "");
  EXPECT_EQ(CountOf(outcome.log, "Frame 0 was not recorded; its files were removed\n"), 2) << outcome.log;
}

}  // namespace
