// The scanner thread: the rejected-frame border, the end of the thread on a
// failed grab and the stop sequence, the hand-off against the main thread.
#include "workspace/scanner_thread.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

#include "platform/messages.h"
#include "scan_child.h"
#include "shell/scan_cells.h"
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

}  // namespace
