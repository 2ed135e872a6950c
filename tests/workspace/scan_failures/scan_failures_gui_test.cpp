// What a user sees when a scan cannot be set up or the camera stops: the
// real program, damaged configuration files or a failing virtual camera, a
// box naming what failed (the scripted dialogs log it), the arrow cursor's
// page to go on from, and the program still running. Screenshots go to
// build/gui-shots/<test>/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

#include "support/program_driver.h"
#include "support/session_screens.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;
using namespace session;

// A scan on a busy machine fuses a frame or two a second.
constexpr seconds kScanBound{300};

// The program's line for a box the scripted dialogs answered.
constexpr char kBoxLog[] = "MessageBox";

class ScanFailureWindow : public testing::Test {
 protected:
  ScanFailureWindow()
      : shots_(fs::path(GUI_SHOTS_DIR) / testing::UnitTest::GetInstance()->current_test_info()->name()),
        tree_(TARVEL_RUN_DIR) {
    // Straight to the index page, and no remind dialog over the scan.
    const fs::path settings = tree_.Path() / "set_edit.xml";
    std::stringstream text;
    text << std::ifstream(settings).rdbuf();
    std::string xml = text.str();
    xml = std::regex_replace(xml, std::regex("<DoNotRemindMe>false</"), "<DoNotRemindMe>true</");
    xml = std::regex_replace(xml, std::regex("<RemindScan>true</"), "<RemindScan>false</");
    std::ofstream(settings) << xml;
  }

  // Writes text into the run tree's file at relative.
  void Damage(const std::string& relative, const std::string& text) const {
    std::ofstream(tree_.Path() / relative, std::ios::binary) << text;
  }

  // Starts the program with the virtual QS10 showing sceneJson and waits for
  // its index page.
  void Launch(const std::string& sceneJson) {
    program_.reset();
    const std::string scene = scene_.Write("scene.json", sceneJson);
    program_ = std::make_unique<ProgramDriver>(
        tree_,
        EnvironmentChanges{{"TARVEL_VIRTUAL_QS10_SCENE", scene},
                           {"TARVEL_DIALOG_SCRIPT", tree_.WriteDialogAnswers({})}},
        shots_);
    ASSERT_TRUE(program_->Started());
    places_ = {program_->Width(), program_->Height()};
    ASSERT_TRUE(program_->WaitForScreen("index", IsIndexPage, kPageBound));
  }

  // The next box's log line holds says; the index page is shown afterwards.
  void ExpectBoxThenIndexPage(const std::string& step, const std::string& says) {
    ASSERT_TRUE(program_->WaitForLog(step + "_box", kBoxLog, boxes_ + 1, kDeviceBound));
    boxes_ += 1;
    const std::string log = program_->Log();
    const size_t box = log.rfind(kBoxLog);
    const std::string line = log.substr(box, log.find('\n', box) - box);
    EXPECT_NE(line.find(says), std::string::npos) << line;
    ASSERT_TRUE(program_->WaitForScreen(step + "_index", IsIndexPage, kPageBound));
    program_->Shot(step);
  }

  // The index page can be left: Scan opens the set-up page with a picture.
  void ScanOpensTheSetUpPage(const std::string& step, int streamsBefore) {
    ASSERT_TRUE(program_->PressUntil(places_.Scan(), step, IsSetUpPage, kPageBound));
    ASSERT_TRUE(program_->WaitForLog(step + "_open", kStreamOpenedLog, streamsBefore + 1, kDeviceBound));
    program_->Shot(step);
  }

  int Streams() const { return CountOf(program_->Log(), kStreamOpenedLog); }

  ShotFolder shots_;
  RunTreeCopy tree_;
  test_support::TempFolder scene_;
  ButtonPlaces places_{0, 0};
  int boxes_ = 0;
  std::unique_ptr<ProgramDriver> program_;
};

constexpr char kBuiltIn[] = R"({"object": "built-in"})";

TEST_F(ScanFailureWindow, OfflineScanOfAnUnreadableParameterFileNamesTheKey) {
  Damage("offline3dscan.json", "{}");
  ASSERT_NO_FATAL_FAILURE(Launch(kBuiltIn));
  ASSERT_TRUE(program_->PressUntil(
      places_.OfflineScan(), "offline", [](const QImage&) { return true; }, kPageBound));
  ASSERT_NO_FATAL_FAILURE(
      ExpectBoxThenIndexPage("offline_box", "offline3dscan.json: the key \"dir\" is missing or not a text."));
  EXPECT_NE(program_->Log().find("Open 'offline3dscan.json' file failure! Please check file!"),
            std::string::npos);
  ASSERT_NO_FATAL_FAILURE(ScanOpensTheSetUpPage("scan_after", Streams()));
}

TEST_F(ScanFailureWindow, ScanWithAGarbageScanConfigNamesTheFileAndSize) {
  Damage("Config_files/QS10/1280x720/scan3d_config.txt", "\x01\x02 zz qq");
  ASSERT_NO_FATAL_FAILURE(Launch(kBuiltIn));
  ASSERT_TRUE(program_->PressUntil(
      places_.Scan(), "scan", [](const QImage&) { return true; }, kPageBound));
  ASSERT_NO_FATAL_FAILURE(ExpectBoxThenIndexPage(
      "scan_box", "1280x720/scan3d_config.txt names no camera configuration file for the size \"medium\"."));
  EXPECT_EQ(Streams(), 0);
}

// The 640x480 camera configuration is garbage: the switch tells it, the
// index page follows, and Scan opens the 1280x720 device that worked.
TEST_F(ScanFailureWindow, ResolutionSwitchToAGarbageCameraConfigNamesTheFile) {
  Damage("Config_files/QS10/640x480/camera_config.json", "{ \"stream-width\": 640,, }");
  ASSERT_NO_FATAL_FAILURE(Launch(kBuiltIn));
  ASSERT_NO_FATAL_FAILURE(ScanOpensTheSetUpPage("setup", 0));
  ASSERT_TRUE(program_->PressUntil(
      places_.Resolution640(), "resolution_640", [](const QImage&) { return true; }, kPageBound));
  ASSERT_NO_FATAL_FAILURE(ExpectBoxThenIndexPage("switch_box", "640x480/camera_config.json: "));
  EXPECT_NE(program_->Log().find("Scan device set-up failed: Cannot read "), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(ScanOpensTheSetUpPage("scan_again", 1));
  EXPECT_EQ(CountOf(program_->Log(), "Stream Width = 1280"), 2);
}

// The size's camera file named in scan3d_config.txt does not exist.
TEST_F(ScanFailureWindow, SizeSwitchToAMissingCameraFileNamesTheFile) {
  Damage("Config_files/QS10/1280x720/scan3d_config.txt",
         "small camera_config.json\nmedium camera_config.json\nlarge gone.json\n");
  ASSERT_NO_FATAL_FAILURE(Launch(kBuiltIn));
  ASSERT_NO_FATAL_FAILURE(ScanOpensTheSetUpPage("setup", 0));
  const WindowPoint large{places_.W / 2 - 339, places_.H / 2 - 5};
  ASSERT_TRUE(program_->PressUntil(
      large, "size_large", [](const QImage&) { return true; }, kPageBound));
  ASSERT_NO_FATAL_FAILURE(ExpectBoxThenIndexPage("switch_box", "1280x720/gone.json: cannot open file."));
  ASSERT_NO_FATAL_FAILURE(ScanOpensTheSetUpPage("scan_again", 1));
}

// The depth stream stalls during the scan (after the few frames the set-up
// page reads and some 80 of the scan): the scan ends as the stop button ends
// it, the mesh is on the edit page, a box says why, the program runs on.
TEST_F(ScanFailureWindow, CameraStallDuringAScanEndsTheScanWithItsMesh) {
  ASSERT_NO_FATAL_FAILURE(Launch(R"({"object": "built-in", "failures": {"depth-stall-after": 90}})"));
  ASSERT_NO_FATAL_FAILURE(ScanOpensTheSetUpPage("setup", 0));
  ASSERT_TRUE(program_->PressUntil(places_.Start(), "start", IsScanningPage, kPageBound));
  program_->Shot("scanning");
  ASSERT_TRUE(program_->WaitForLog("stall_box", kBoxLog, 1, kScanBound));
  const std::string log = program_->Log();
  EXPECT_NE(log.find("The camera stopped sending frames, so the scan ends here."), std::string::npos) << log;
  EXPECT_EQ(CountOf(log, kFinishedMeshLog), 1) << log;
  ASSERT_TRUE(program_->WaitForScreen("edit_mesh", EditPageWithMesh, kPageBound));
  program_->Shot("edit_mesh");
  EXPECT_EQ(CountOf(program_->Log(), "Finalize device"), 1);
}

// On the set-up page a colour stall or frames of the wrong size release the
// device, a box says why, and the index page follows.
TEST_F(ScanFailureWindow, CameraFailureOnTheSetUpPageReturnsToTheIndexPage) {
  for (const char* scene : {R"({"object": "built-in", "failures": {"shrunk-frames": true}})",
                            R"({"object": "built-in", "failures": {"color-stall-after": 30}})"}) {
    SCOPED_TRACE(scene);
    boxes_ = 0;
    ASSERT_NO_FATAL_FAILURE(Launch(scene));
    ASSERT_TRUE(program_->PressUntil(
        places_.Scan(), "scan", [](const QImage&) { return true; }, kPageBound));
    ASSERT_NO_FATAL_FAILURE(ExpectBoxThenIndexPage("stopped_box", "The camera stopped sending frames."));
    EXPECT_EQ(CountOf(program_->Log(), "Finalize device"), 1);
    program_.reset();
  }
}

}  // namespace
