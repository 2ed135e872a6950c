// The scanner thread against the main thread, built with ThreadSanitizer as
// well: the compositor's side of the hand-off while scans start and stop,
// and a failed grab, which the thread outlives.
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

// A depth stream that stalls makes the grab fail: nothing is posted to the
// window and the thread lives on without reading that device again; the stop
// then finishes the scan in progress into a mesh, and the next device is
// served by the same thread.
TEST(ScannerThread, FailedGrabKeepsTheThreadFinishesTheScanAndServesTheNextDevice) {
  ScanScene scene(R"({"object": "built-in", "failures": {"depth-stall-after": 20}})");
  const ChildOutcome outcome = RunScanScenario(scene.path, "640x480", "medium", [] {
    StartScannerThread();
    if (!isCameraReady.load()) return std::string("device not open");
    isScanning.store(true);
    if (!WaitFor([] { return cameraStoppedSending.load(); }, std::chrono::seconds(120))) {
      return std::string("no failed grab");
    }
    std::ostringstream result;
    if (!WaitForCycles(3)) result << "no cycles after the failed grab; ";
    isScanning.store(false);
    StopScanning();
    TriangleMesh* mesh = finishedScanMesh.exchange(nullptr);
    if (mesh == nullptr) result << "no mesh; ";
    ReleaseTriMeshModel(mesh);
    hasNewMesh.store(false);
    if (cameraStoppedSending.load()) result << "failure still flagged; ";
    int posted = 0;
    MSG msg;
    while (platform::PeekMessage(&msg)) ++posted;
    if (posted != 0) result << posted << " messages posted; ";
    {
      std::lock_guard<std::mutex> lock(frameLock);
      hasNewFrame = false;
    }
    StartScannerThread();
    const bool served = WaitFor([] {
      std::lock_guard<std::mutex> lock(frameLock);
      return hasNewFrame;
    });
    if (!served) result << "the next device got no frame; ";
    StopScanning();
    return result.str();
  });
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "");
  EXPECT_EQ(CountOf(outcome.log, "The camera stopped sending frames\n"), 1) << outcome.log;
  EXPECT_EQ(CountOf(outcome.log, "Finish scannerThreadProc!"), 1) << outcome.log;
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
