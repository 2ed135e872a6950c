// The scanner thread against the main thread, built with ThreadSanitizer as
// well: the compositor's side of the hand-off while scans start and stop,
// and the thread's end after a failed grab.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "platform/messages.h"
#include "scan_child.h"
#include "shell/scan_cells.h"
#include "workspace/scan_device.h"
#include "workspace/scanner_thread.h"

namespace {

using testing::HasSubstr;

// A depth stream that stalls makes the grab fail: one WM_CLOSE is posted,
// the thread ends, and a stop afterwards does not wait for it.
TEST(ScannerThread, FailedGrabPostsOneCloseEndsTheThreadAndStopStillReturns) {
  ScanScene scene(R"({"object": "built-in", "failures": {"depth-stall-after": 20}})");
  const ChildOutcome outcome = RunScanScenario(scene.path, "640x480", "medium", [] {
    StartScannerThread();
    if (!isCameraReady.load()) return std::string("device not open");
    isScanning.store(true);
    if (!WaitFor([] { return !scannerThreadAlive.load(); }, std::chrono::seconds(120))) {
      return std::string("thread still alive");
    }
    StopScanning();
    int closes = 0, others = 0;
    MSG msg;
    while (platform::PeekMessage(&msg)) (msg.message == WM_CLOSE ? closes : others)++;
    std::ostringstream result;
    result << closes << " close, " << others << " other";
    return result.str();
  });
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "1 close, 0 other");
  // The scan pending when the thread ended is never finished.
  EXPECT_THAT(outcome.log, testing::Not(HasSubstr("Finish scannerThreadProc!")));
}

// The main thread's side of the hand-off as the frame compositor does it,
// against the running thread: the shown images under frameLock, the mesh by
// exchange, scans started and stopped (ThreadSanitizer watches).
TEST(ScannerThread, FrameCopyAndMeshExchangeAgainstTheThread) {
  ScanScene scene(kBuiltInScene);
  const ChildOutcome outcome = RunScanScenario(scene.path, "640x480", "medium", [] {
    StartScannerThread();
    if (!isCameraReady.load()) return std::string("device not open");
    cv::Mat colour, depthColour, preview;
    int copies = 0, meshes = 0;
    for (int round = 0; round < 4; ++round) {
      isScanning.store(round % 2 == 0);
      const unsigned start = scannerCycleCount.load();
      while (scannerCycleCount.load() - start < 15) {
        {
          std::lock_guard<std::mutex> lock(frameLock);
          if (hasNewFrame) {
            scanDevice.shownColour.copyTo(colour);
            scanDevice.shownDepthColour.copyTo(depthColour);
            scanDevice.shownScanPreview.copyTo(preview);
            hasNewFrame = false;
            ++copies;
          }
        }
        if (hasNewMesh.exchange(false)) {
          if (TriangleMesh* mesh = finishedScanMesh.exchange(nullptr)) {
            ReleaseTriMeshModel(mesh);
            ++meshes;
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    StopScanning();
    if (TriangleMesh* mesh = finishedScanMesh.exchange(nullptr)) {
      ReleaseTriMeshModel(mesh);
      ++meshes;
    }
    std::ostringstream result;
    if (copies == 0) result << "no frame copied; ";
    if (meshes != 2) result << meshes << " meshes; ";
    return result.str();
  });
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "");
}

}  // namespace
