#include "second_scan_steps.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace session {
namespace {

namespace fs = std::filesystem;

constexpr char kRecordedLog[] = "Export camera frame bin file : ";
constexpr char kUnsavedQuestion[] = "[dialog] MessageBox | Notice | The model aren't saved,Do you leave?";
constexpr char kOfflineFrameLog[] = "Read depth frame binary file : ";
// A few frames a fraction of a degree apart: the offline scan tracks them
// like a live scan.
constexpr int kRecordedFrames = 6;
constexpr int kWidth = 1280, kHeight = 720;
// The edit page's home button.
const QRect kHomeArea(92, 7, 56, 56);

std::string FileText(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Home on the edit page, pressed until done; then off the button.
void PressHome(ProgramDriver& p, const std::string& step, const std::function<bool(const QImage&)>& done) {
  const QImage before = p.Grab();
  ASSERT_TRUE(p.PressHovered(
      ButtonPlaces{p.Width(), p.Height()}.Home(), step,
      [&](const QImage& s) { return CountChanged(s, before, kHomeArea, kHoverTolerance) > 50; }, done,
      kPageBound));
  ASSERT_TRUE(p.MoveTo({p.Width() / 2, 150}));
}

// The offline scan reads its frames as offline3dscan.json describes them.
void DescribeRecordedFrames(const fs::path& workFolder, int frames) {
  std::ofstream(workFolder / "offline3dscan.json")
      << "{\n    \"dir\": \"tmp\",\n    \"width\": " << kWidth << ",\n    \"height\": " << kHeight
      << ",\n    \"frame\": " << frames << "\n}\n";
}

// Set-up at 1280x720, then the start: the scanning page under the remind
// dialog, whose checkbox is ticked and which the confirm button closes for
// good (the settings keep it off).
void StartThroughRemindDialog(SessionContext& c) {
  ProgramDriver& p = c.program;
  const int streams = CountOf(p.Log(), kStreamOpenedLog);
  ASSERT_TRUE(p.PressUntil(c.places.Scan(), "scan_again", IsSetUpPage, kPageBound));
  ASSERT_TRUE(p.WaitForLog("camera_open_again", kStreamOpenedLog, streams + 1, kDeviceBound));
  const int wide = CountOf(p.Log(), "Stream Width = 1280");
  ASSERT_TRUE(p.PressUntil(c.places.Resolution1280(), "resolution_1280", Shows1280Chosen, kPageBound));
  ASSERT_TRUE(p.WaitForLog("camera_1280", "Stream Width = 1280", wide + 1, kDeviceBound));
  const QRect preview = PreviewArea(p.Width(), p.Height(), 2, kWidth, kHeight);
  ASSERT_TRUE(p.WaitForScreen(
      "setup_preview_1280",
      [&](const QImage& s) {
        return Shows1280Chosen(s) && PreviewShowsPicture(s, preview) && IndicatorInRange(s);
      },
      kDeviceBound));
  p.Shot("setup_1280x720");

  QImage unticked;
  ASSERT_TRUE(p.PressUntil(
      c.places.Start(), "start_1280",
      [](const QImage& s) { return IsScanningPage(s) && ShowsRemindDialog(s); }, kPageBound));
  ASSERT_TRUE(p.WaitForScreen("remind_dialog", ShowsRemindDialog, kPageBound, &unticked));
  p.Shot("remind_dialog");
  const QRect box = RemindTickBoxArea(p.Width(), p.Height());
  ASSERT_TRUE(p.PressUntil(
      c.places.RemindTickBox(), "remind_tick",
      [&](const QImage& s) { return ShowsRemindDialog(s) && CountChanged(s, unticked, box) > 40; },
      kPageBound));
  p.Shot("remind_ticked");
  ASSERT_TRUE(p.PressUntil(
      c.places.RemindConfirm(), "remind_confirm",
      [](const QImage& s) { return IsScanningPage(s) && !ShowsRemindDialog(s); }, kPageBound));
  p.Shot("scanning_1280");
  EXPECT_TRUE(std::regex_search(FileText(c.workFolder / "set_edit.xml"),
                                std::regex("<RemindScan>\\s*(false|0)\\s*</RemindScan>")))
      << "the ticked box keeps the reminder off";
}

// Frames recorded with S while the scan runs, one after the other: each
// press waits for its frame's files.
void RecordFrames(SessionContext& c) {
  ProgramDriver& p = c.program;
  // The keys go to the window under the mouse; off the buttons.
  ASSERT_TRUE(p.MoveTo({p.Width() / 2, 100}));
  const int before = CountOf(p.Log(), kRecordedLog);
  for (int k = 1; k <= kRecordedFrames; ++k) {
    ASSERT_TRUE(p.Key("s"));
    ASSERT_TRUE(p.WaitForLog("record_frame", kRecordedLog, before + k, kPageBound));
  }
  p.Shot("scanning_1280_recorded");
  for (int k = 0; k < kRecordedFrames; ++k) {
    char number[8];
    std::snprintf(number, sizeof number, "%03d", k);
    const fs::path tmp = c.workFolder / "tmp";
    const uintmax_t pixels = uintmax_t{kWidth} * kHeight;
    EXPECT_EQ(fs::file_size(tmp / (std::string("depth") + number + ".bin")), 2 * pixels) << number;
    EXPECT_EQ(fs::file_size(tmp / (std::string("color") + number + ".bin")), 3 * pixels) << number;
    EXPECT_EQ(fs::file_size(tmp / (std::string("cloud") + number + ".bin")), 12 * pixels) << number;
  }
}

}  // namespace

std::vector<std::string> SecondScanAnswers() {
  // The unsaved question of the home button after the second scan.
  return {"IDOK"};
}

void ScanAt1280AndOffline(SessionContext& c) {
  ProgramDriver& p = c.program;
  // Home: the saved mesh goes without a question.
  ASSERT_NO_FATAL_FAILURE(PressHome(p, "home_saved", IsIndexPage));
  EXPECT_EQ(CountOf(p.Log(), kUnsavedQuestion), 0);
  p.Shot("index_home");

  const int finished = CountOf(p.Log(), kFinishedMeshLog);
  ASSERT_NO_FATAL_FAILURE(StartThroughRemindDialog(c));
  ASSERT_NO_FATAL_FAILURE(RecordFrames(c));
  ASSERT_TRUE(p.PressUntil(c.places.Stop(), "stop_1280", IsEditPage, kPageBound));
  ASSERT_TRUE(p.WaitForScreen("mesh_1280", EditPageWithMesh, kComputeWait));
  EXPECT_EQ(CountOf(p.Log(), kFinishedMeshLog), finished + 1);
  p.Shot("edit_mesh_1280");

  // Home again: the new scan is not saved, and the user leaves it.
  ASSERT_NO_FATAL_FAILURE(PressHome(p, "home_unsaved", IsIndexPage));
  EXPECT_EQ(CountOf(p.Log(), std::string(kUnsavedQuestion) + " | MB_OKCANCEL | IDOK"), 1);
  p.Shot("index_unsaved_left");

  // The offline scan of the recorded frames: its own progress window, then
  // the mesh on the edit page.
  DescribeRecordedFrames(c.workFolder, kRecordedFrames);
  const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  ASSERT_TRUE(p.PressUntil(c.places.OfflineScan(), "offline_scan", EditPageWithMesh, kComputeWait));
  c.figure("offline scan of " + std::to_string(kRecordedFrames) + " frames at 1280x720: " +
           std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - started)
                              .count()) +
           " ms from the press to the mesh");
  p.Shot("edit_offline_mesh");
  const std::string log = p.Log();
  EXPECT_EQ(CountOf(log, kOfflineFrameLog), kRecordedFrames);
  EXPECT_EQ(CountOf(log, ".bin, done."), 3 * kRecordedFrames);
  EXPECT_NE(log.find("Set Volume Pitch = "), std::string::npos);
  EXPECT_EQ(log.find("Offline 3D scan failed"), std::string::npos);
}

}  // namespace session
