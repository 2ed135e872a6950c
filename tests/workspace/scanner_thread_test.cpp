// The scanner thread: the rejected-frame border, the end of the thread on a
// failed grab and the stop sequence, the hand-off against the main thread,
// a recording that fails, presses of S while a frame is written.
#include "workspace/scanner_thread.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <iostream>
#include <mutex>
#include <sstream>
#include <streambuf>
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
        recordFrameRequested.fetch_add(1);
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

// Hands every whole line written to std::cout to onLine, on the thread
// that writes it and before the writer goes on, while it lives; the text
// goes on to the stream's own buffer. Install it before the threads that
// write start, and let it go once they write no more.
class CoutLines : public std::streambuf {
 public:
  explicit CoutLines(std::function<void(const std::string&)> onLine)
      : onLine_(std::move(onLine)), passOn_(std::cout.rdbuf(this)) {}
  ~CoutLines() override { std::cout.rdbuf(passOn_); }
  CoutLines(const CoutLines&) = delete;
  CoutLines& operator=(const CoutLines&) = delete;

 private:
  int overflow(int c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    std::lock_guard<std::mutex> lock(mutex_);
    line_ += traits_type::to_char_type(c);
    if (line_.back() == '\n') {
      onLine_(line_);
      line_.clear();
    }
    return passOn_->sputc(traits_type::to_char_type(c));
  }
  int sync() override { return passOn_->pubsync(); }

  std::function<void(const std::string&)> onLine_;
  std::streambuf* passOn_;
  std::mutex mutex_;
  std::string line_;
};

// S pressed again while each frame is being recorded (its "done" line is
// written, its request not yet served), as presses come faster than a large
// frame is written: every press records one frame, in the order pressed,
// and no frame more.
TEST(ScannerThread, EveryPressOfSWhileAFrameIsWrittenRecordsTheNextFrame) {
  ScanScene scene(kBuiltInScene);
  const ChildOutcome outcome = RunScanScenario(scene.path, "640x480", "medium", [] {
    constexpr int kPresses = 10;
    std::atomic<int> presses{0};
    // What the release of S does while a device is open.
    const auto press = [&presses] {
      presses.fetch_add(1);
      recordFrameRequested.fetch_add(1);
    };
    CoutLines lines([&](const std::string& line) {
      if (line.rfind("Export camera frame bin file : ", 0) == 0 && presses.load() < kPresses) press();
    });
    StartScannerThread();
    if (!isCameraReady.load()) return std::string("device not open");
    press();
    std::ostringstream result;
    if (!WaitFor([] { return recordFrameRequested.load() == 0; })) result << "requests left; ";
    // A request still pending would be served within these.
    if (!WaitForCycles(3)) result << "no cycles; ";
    StopScanning();
    if (presses.load() != kPresses) result << presses.load() << " presses; ";
    if (frameRecordCount.load() != unsigned(kPresses)) result << frameRecordCount.load() << " frames; ";
    const std::string folder = std::string(workFolder) + "/tmp";
    for (unsigned number = 0; number <= unsigned(kPresses); ++number) {
      const bool expected = number < unsigned(kPresses);
      if (std::filesystem::exists(RecordedFramePaths(folder, number).cloud) != expected)
        result << "frame " << number << (expected ? " missing; " : " recorded; ");
    }
    return result.str();
  });
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "");
  size_t at = 0;
  for (int count = 1; count <= 10; ++count) {
    const std::string line = "Export camera frame bin file : " + std::to_string(count) + ", done.";
    EXPECT_EQ(CountOf(outcome.log, line), 1) << outcome.log;
    const size_t next = outcome.log.find(line, at);
    EXPECT_NE(next, std::string::npos) << line << " not after the frame before";
    if (next != std::string::npos) at = next;
  }
}

}  // namespace
