// The scan device: names and hashes, opening and closing through the real
// QS10 plug-in over the virtual device, switches, the live scan end to end.
#include "workspace/scan_device.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32_constants.h"
#include "scan_child.h"
#include "shell/app_config.h"
#include "shell/fixed_hover.h"
#include "shell/gui_resources.h"
#include "shell/input_state.h"
#include "shell/scan_cells.h"
#include "shell/scan_config.h"
#include "shell/startup.h"
#include "tarvel3d.h"
#include "workspace/scanner_thread.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// The last text is one byte with its top bit set, the only case here where reading chars as signed
// rather than unsigned changes the hash.
TEST(ScanDevice, HashStringIsFnv1aWithSignExtendedBytes) {
  const struct {
    const char* text;
    uint64_t hash;
  } cases[] = {{"", 0xcbf29ce484222325ULL},
               {"a", 0xaf63dc4c8601ec8cULL},
               {"foobar", 0x85944171f73967e8ULL},
               {"\xE9", 0x509c33b379fe2ea4ULL}};
  for (const auto& c : cases) EXPECT_EQ(HashString(c.text), c.hash) << c.text;
}

TEST(ScanDevice, DeviceTypesOfTheKnownNames) {
  const struct {
    const char* name;
    int type;
  } cases[] = {{"QS10", 5}, {"QD200", 1}, {"QD250", 2}, {"QD280", 3}, {"D415", 4},
               {"", 0},     {"qs10", 0},  {"QS10 ", 0}, {"QS1", 0}};
  // Names must match exactly: lower case, a trailing space, a prefix and the empty name all give
  // type 0.
  for (const auto& c : cases) EXPECT_EQ(DeviceTypeOfName(c.name), c.type) << c.name;
}

TEST(ScanDevice, FinalizeWithNothingOpenOnlyLogs) {
  testing::internal::CaptureStdout();
  // The captured output must be exactly this one line; with nothing open, the device pointers stay
  // null and the shared frame width stays 0.
  FinalizeDevice();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Finalize device\n");
  EXPECT_EQ(scanDevice.scanCamera, nullptr);
  EXPECT_EQ(scanDevice.scannerProcess, nullptr);
  EXPECT_EQ(deviceFrameWidth.load(), 0);
}

TEST(ScanDevice, LiveScanOfTheBuiltInObjectArrivesThroughTheHandOff) {
  ScanScene scene(kBuiltInScenePerRead);
  const ChildOutcome outcome = RunScanScenario(scene.path, "640x480", "small", [] {
    // This is set true first so that the check after the scan shows a fresh scan clears it.
    isMeshSaved.store(true);
    // Every switch reopens the camera, so readiness is read only after this one.
    SwitchSizeMode("medium");
    if (!isCameraReady.load()) return std::string("device not open");
    if (!WaitForCycles(5)) return std::string("no cycles");
    // The pitch is read before scanning; four pitches become the tolerance of the ground-truth
    // comparison.
    const float pitch = GetScannerConfigFloatMember(scanDevice.scannerProcess->context, 0);
    isScanning.store(true);
    // The rating samples a sparse grid, so a single frame may leave every
    // band short: the largest level and band seen during the scan count.
    float sumLevel = 0.0f;
    int rangeBin = 0;
    // Cycles are counted from here, so all 40 fall after scanning was turned on.
    const unsigned start = scannerCycleCount.load();
    if (!WaitFor(
            [&] {
              sumLevel = std::max(sumLevel, depthSumLevel.load());
              rangeBin = std::max(rangeBin, depthRangeBin.load());
              return scannerCycleCount.load() - start >= 40;
            },
            std::chrono::seconds(120))) {
      return std::string("scan stalled");
    }
    StopScanning();
    // The mesh was handed over before the device went.
    TriangleMesh* mesh = finishedScanMesh.exchange(nullptr);
    if (mesh == nullptr) return std::string("no mesh");
    std::ostringstream result;
    // The tolerance in mm scales with the volume pitch: a pitch of 0.5 allows 2 mm on each extent.
    result << CompareWithGroundTruth(mesh, 4 * pitch);
    if (!(sumLevel > 0.0f)) result << "depthSumLevel " << sumLevel << "; ";
    if (rangeBin <= 0) result << "depthRangeBin " << rangeBin << "; ";
    // isMeshSaved was set before the scan, and a new scan has to clear it.
    if (isMeshSaved.load()) result << "a fresh scan counts as saved; ";
    if (!hasNewMesh.load()) result << "hasNewMesh not set; ";
    ReleaseTriMeshModel(mesh);
    return result.str();
  });
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "");
  // Exactly one finish line is allowed for the single stop.
  EXPECT_EQ(CountOf(outcome.log, "Finish scannerThreadProc! mesh adress = "), 1) << outcome.log;
  // The scan's pace closes it, once, before the mesh: at least the 40 cycles
  // waited for were fed, most of them fused, in some time.
  std::smatch pace;
  // The groups are frames fused, frames fed, seconds, and frames per second.
  ASSERT_TRUE(std::regex_search(
      outcome.log, pace,
      std::regex("Scan pace: (\\d+) frames fused of (\\d+) fed in ([0-9.]+) s \\(([0-9.]+) frames/s\\)\n")))
      << outcome.log;
  EXPECT_EQ(CountOf(outcome.log, "Scan pace: "), 1);
  EXPECT_LT(outcome.log.find("Scan pace: "), outcome.log.find("Finish scannerThreadProc!"));
  const int fused = std::stoi(pace[1]), fed = std::stoi(pace[2]);
  // The bound is 39 rather than 40, since the cycle running when start was read may have begun
  // before scanning was on.
  EXPECT_GE(fed, 39) << "the first of the 40 cycles may have begun before the start";
  // More than half must be fused: with 40 fed, at least 21.
  EXPECT_GT(fused, fed / 2);
  EXPECT_LE(fused, fed);
  EXPECT_GT(std::stod(pace[3]), 0.0);
  // The stream size, region of interest and serial from the virtual device show that the 640x480
  // camera configuration reached the camera.
  EXPECT_THAT(outcome.log, HasSubstr("Stream Width = 640\nStream Height = 480\n"));
  EXPECT_THAT(outcome.log, HasSubstr("ROI info:x=0,y=0,width=640,height=480\n"));
  EXPECT_THAT(outcome.log, HasSubstr("Connected Device Serial Number : VQS10-000001\n"));
}

TEST(ScanDevice, NothingInRangeGivesNoDepthLevelAndNoMesh) {
  // At 2000 mm the object is out of range, so no depth reaches the level and no mesh is built.
  ScanScene scene(R"({"object": "built-in", "distance-mm": 2000})");
  const ChildOutcome outcome = RunScanScenario(scene.path, "640x480", "medium", [] {
    // No switch is made here; StartScannerThread alone opens the device.
    StartScannerThread();
    if (!isCameraReady.load()) return std::string("device not open");
    isScanning.store(true);
    if (!WaitForCycles(10)) return std::string("scan stalled");
    const float sumLevel = depthSumLevel.load();
    StopScanning();
    std::ostringstream result;
    if (sumLevel != 0.0f) result << "depthSumLevel " << sumLevel << "; ";
    // This uses load, not exchange, because the test only looks for a handed-over mesh.
    if (finishedScanMesh.load() != nullptr) result << "a mesh; ";
    if (hasNewMesh.load()) result << "hasNewMesh; ";
    return result.str();
  });
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "");
  EXPECT_THAT(outcome.log, Not(HasSubstr("Finish scannerThreadProc!")));
}

// Every switch closes and reopens the camera, also to the current value;
// the live pitch is the preset's at 640 columns and sqrt(0.5) mm at 1280.
TEST(ScanDevice, SwitchesReopenTheDeviceAndSetThePitch) {
  ScanScene scene(kBuiltInScene);
  const ChildOutcome outcome = RunScanScenario(scene.path, "640x480", "small", [] {
    std::ostringstream result;
    const char* sizes[] = {"small", "medium", "large"};
    for (const char* resolution : {"640x480", "1280x720"}) {
      // Both hover flags are raised before each switch so that the checks after it show the switch
      // clears them.
      fixedHover.stop.store(true);
      fixedHover.retry.store(true);
      SwitchResolution(resolution);
      if (fixedHover.stop.load() || fixedHover.retry.load()) result << "hover flags kept; ";
      // Size index 0, 1, 2 follows the order small, medium, large; it is passed to the preset and
      // compared with the device's sizeIndex.
      for (int size = 0; size < 3; ++size) {
        fixedHover.stop.store(true);
        SwitchSizeMode(sizes[size]);
        if (fixedHover.stop.load()) result << "stop hover kept; ";
        if (!isCameraReady.load()) return result.str() + "device not open";
        // The preset is built only to read its volumePitch and is released at once.
        ScannerConfigParam* preset =
            GanerateScannerConfigParam(ulvo::RangeParam_lib(size), ulvo::ScannerDevice_QS10);
        const float expected =
            std::string(resolution) == "1280x720" ? static_cast<float>(std::sqrt(0.5)) : preset->volumePitch;
        ReleaseScannerConfigParam(preset);
        const float pitch = GetScannerConfigFloatMember(scanDevice.scannerProcess->context, 0);
        if (pitch != expected) result << resolution << " " << sizes[size] << ": pitch " << pitch << "; ";
        // std::stoi reads the leading digits and stops at 'x', so "1280x720" gives 1280.
        if (scanDevice.frameWidth != std::stoi(resolution) ||
            deviceFrameWidth.load() != scanDevice.frameWidth) {
          result << resolution << ": width " << scanDevice.frameWidth << "; ";
        }
        if (scanDevice.sizeIndex != size) result << "size index " << scanDevice.sizeIndex << "; ";
      }
    }
    StopScanning();
    return result.str();
  });
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "");
  // Eight opens, each after the previous device was finalised.
  const std::string serial = "Connected Device Serial Number : ";
  // Two resolution switches and six size switches make eight opens.
  EXPECT_EQ(CountOf(outcome.log, serial), 8);
  // There are nine finalize lines against eight opens; the loop pairs each open with a finalize
  // found after the previous open and before this one.
  EXPECT_EQ(CountOf(outcome.log, "Finalize device\n"), 9);
  size_t at = 0;
  for (int open = 0; open < 8; ++open) {
    const size_t finalize = outcome.log.find("Finalize device\n", at);
    // Both searches start after the previous serial, so a finalize from an earlier open cannot
    // satisfy this one; a missing finalize gives npos and fails the check.
    const size_t next = outcome.log.find(serial, at);
    ASSERT_LT(finalize, next) << "open " << open;
    at = next + serial.size();
  }
  // There are four opens at 1280x720: the resolution switch and its three size switches.
  EXPECT_EQ(CountOf(outcome.log, "Set 3D reconstruction volume pitch = 0.707107\n"), 4);
}

// An unsupported device name gives its box; nothing stays open and no scan
// can start on an uninitialised scanner.
TEST(ScanDevice, UnsupportedDeviceNameReleasesWhatItOpened) {
  ScanScene scene(kBuiltInScene);
  const ChildOutcome outcome = RunScanScenario(scene.path, "640x480", "medium", [] {
    // The empty name is type 0, as tested above, so initialisation has to refuse it.
    cameraDeviceName = "";
    StartScannerThread();
    std::ostringstream result;
    if (isCameraReady.load()) result << "device open; ";
    if (scannerThreadStarted) result << "thread started; ";
    if (scanDevice.scanCamera || scanDevice.scannerProcess || scanDevice.depthmapProcess)
      result << "objects left; ";
    return result.str();
  });
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "");
  EXPECT_THAT(outcome.log, HasSubstr("ScannerProcess::Init(), unsupported device"));
}

// A configuration that cannot open the device: nothing is thrown, the box
// names the file or the key, nothing stays open, the index page follows with
// the arrow cursor, and a failed switch keeps the choice that worked.
struct SetUpFailure {
  const char* name;
  std::function<void()> damage;  // in the child's copy of the run tree
  std::function<void()> act;     // the user's step that opens the device
  const char* boxSays;           // in the box (and the log line)
};

// The damage lambdas copy config640 by value; the acts use paths of their own.
TEST(ScanDevice, ConfigurationThatCannotOpenTheDeviceIsToldInABox) {
  const std::string config640 = "Config_files/QS10/640x480/";
  const SetUpFailure cases[] = {
      {"scan3d_config.txt missing on a resolution switch",
       [] { std::filesystem::remove("Config_files/QS10/1280x720/scan3d_config.txt"); },
       [] { SwitchResolution("1280x720"); },
       "Config_files/QS10/1280x720/scan3d_config.txt names no camera configuration file for the size "
       "\"medium\"."},
      {"garbage scan3d_config.txt", [=] { std::ofstream(config640 + "scan3d_config.txt") << "\x01\x02 zz"; },
       [] {
         // The scenario has already read the table before body, so it is read again after the
         // damage for the garbage to take effect.
         Init3DscanConfig(ScanConfigMap, workFolder, "QS10", "640x480");
         StartScannerThread();
       },
       "640x480/scan3d_config.txt names no camera configuration file for the size \"medium\"."},
      {"garbage camera_config.json", [=] { std::ofstream(config640 + "camera_config.json") << "{ garbage"; },
       [] { StartScannerThread(); }, "640x480/camera_config.json: "},
      {"camera_config.json {}", [=] { std::ofstream(config640 + "camera_config.json") << "{}"; },
       [] { StartScannerThread(); },
       "640x480/camera_config.json: the key \"stream-width\" is missing or not a whole number."},
      {"stream-height not a number",
       [=] {
         std::ofstream(config640 + "camera_config.json")
             << R"({"stream-width": 640, "stream-height": "tall", "depth-stream-fps": 30, "rgb-stream-fps": 30})";
       },
       [] { StartScannerThread(); },
       "640x480/camera_config.json: the key \"stream-height\" is missing or not a whole number."},
      {"camera JSON of the size missing on a size switch",
       [=] {
         // Only medium and large are listed, with large naming a file that does not exist; the
         // table is reloaded so that the switch sees it.
         std::ofstream(config640 + "scan3d_config.txt") << "medium camera_config.json\nlarge gone.json\n";
         Init3DscanConfig(ScanConfigMap, workFolder, "QS10", "640x480");
       },
       [] {
         // Medium opens first, so the failed switch to large must keep medium as the choice.
         StartScannerThread();
         SwitchSizeMode("large");
       },
       "640x480/gone.json: cannot open file."},
  };
  for (const SetUpFailure& c : cases) {
    SCOPED_TRACE(c.name);
    ScanScene scene(kBuiltInScene);
    const ChildOutcome outcome = RunScanScenario(scene.path, "640x480", "medium", [&c] {
      c.damage();
      // Setting page 2 beforehand lets the check below show that the failure turned to page 1.
      currentPage = 2;
      // An exception becomes the child's result, so a throwing case fails with its message.
      try {
        c.act();
      } catch (const std::exception& e) {
        return std::string("threw ") + e.what();
      }
      std::ostringstream result;
      if (isCameraReady.load()) result << "device open; ";
      if (scanDevice.scanCamera || scanDevice.scannerProcess || scanDevice.depthmapProcess)
        result << "objects left; ";
      if (currentPage != 1) result << "page " << currentPage << "; ";
      if (currentCursor != IDC_ARROW) result << "cursor " << currentCursor << "; ";
      if (resolutionName != "640x480" || sizeModeName != "medium")
        result << "choice " << resolutionName << " " << sizeModeName << "; ";
      // The table of the resolution that stays chosen (empty when its file was the garbage).
      const std::string& path = ScanConfigMap["medium"].path;
      // An empty path is allowed, for the case whose table was garbage.
      if (!path.empty() && path.find("640x480/") == std::string::npos) result << "table of " << path << "; ";
      return result.str();
    });
    ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
    EXPECT_EQ(outcome.result, "");
    EXPECT_THAT(outcome.log, HasSubstr("Scan device set-up failed: "));
    const size_t box = outcome.log.find("The camera could not be set up (size \"");
    ASSERT_NE(box, std::string::npos) << outcome.log;
    // The reason is searched from the box's opening, so it has to follow that opening in the log.
    EXPECT_NE(outcome.log.find(c.boxSays, box), std::string::npos) << outcome.log.substr(box);
  }
}

// A camera that cannot be opened: the known box, now with the camera's own
// reason after its text, and the program ends as a failure.
TEST(ScanDevice, CameraThatCannotBeOpenedEndsWithItsReasonInTheBox) {
  struct CameraFailure {
    const char* name;
    std::string scene;
    const char* cameraConfig;         // the 640x480 camera_config.json; null keeps it
    std::vector<std::string> reason;  // in the box after its own text, in this order
  };
  // This is the box's fixed text as the dialog log writes it; the camera's reason follows the
  // final colon.
  const std::string box =
      "[dialog] MessageBox | Camera initialization failed | Please check 'camera.json' file and camera "
      "configuration files.If all settings are correct, please check camera firmware version. "
      "DepthCamQS10 initialization failed: ";
  const CameraFailure cases[] = {
      {"stream size 0x0",
       kBuiltInScene,
       R"({"stream-width": 0, "stream-height": 0, "depth-stream-fps": 30, "rgb-stream-fps": 30})",
       {"stream size 0x0 is out of range (1..8192 per side) | MB_OK | IDOK\n"}},
      {"no device",
       R"({"object": "built-in", "failures": {"no-device": true}})",
       nullptr,
       {"Cannot open device: ", "no devices found"}},
      {"depth stream does not start",
       R"({"object": "built-in", "failures": {"depth-start": true}})",
       nullptr,
       {"Cannot start depth stream: ", "VirtualQS10: depth stream failed to start"}},
      {"scene naming a mesh that cannot be read",
       R"({"object": "/nonexistent/scan.ply"})",
       nullptr,
       {"Cannot open device: ", "VirtualQS10: scene file ", "/nonexistent/scan.ply"}},
  };
  for (const CameraFailure& c : cases) {
    SCOPED_TRACE(c.name);
    ScanScene scene(c.scene);
    const ChildOutcome outcome = RunScanScenario(scene.path, "640x480", "medium", [&c] {
      if (c.cameraConfig != nullptr) {
        std::ofstream("Config_files/QS10/640x480/camera_config.json") << c.cameraConfig;
      }
      StartScannerThread();
      return std::string("the program went on");
    });
    // The child exits with 1 and its result stays empty, so the program ended inside
    // StartScannerThread before body's string could be returned.
    ASSERT_TRUE(outcome.finished) << Describe(outcome);
    EXPECT_EQ(outcome.exitCode, 1) << Describe(outcome);
    EXPECT_EQ(outcome.result, "");
    size_t at = outcome.log.find(box);
    ASSERT_NE(at, std::string::npos) << outcome.log;
    // The line is cut at its newline, so every reason part must sit on the box's own line.
    const std::string line = outcome.log.substr(at, outcome.log.find('\n', at) + 1 - at);
    // Parts are searched from the end of the box text, each from where the previous one was found,
    // so their order is enforced.
    at = box.size();
    for (const std::string& part : c.reason) {
      at = line.find(part, at);
      EXPECT_NE(at, std::string::npos) << part << " in " << line;
      // Once a part is missing, the rest are skipped, so a failure is reported only once.
      if (at == std::string::npos) break;
    }
  }
}

}  // namespace
