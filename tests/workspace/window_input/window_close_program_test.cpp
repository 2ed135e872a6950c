// Closing the real program's window as the desktop does (WM_DELETE_WINDOW)
// while work exists nowhere on disk: during a scan and with an unsaved mesh
// the program asks the home button's question; Cancel keeps the scan going
// and the mesh and its history, OK ends the program with status 0.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/program_driver.h"
#include "support/session_screens.h"
#include "support/session_steps.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;
using namespace session;

// Long enough for the scan to fuse frames that make a mesh.
constexpr seconds kScanTime{4};
constexpr char kQuestion[] =
    "[dialog] MessageBox | Notice | The model aren't saved,Do you leave? | MB_OKCANCEL | ";
constexpr char kHistoryLog[] = "History file : ";
// The turntable turns the object: the scanning page's pictures change.
constexpr int kMovedPixels = 500;

bool Scanning(const QImage& s) { return IsScanningPage(s); }

TEST(WindowCloseProgram, AsksBeforeAScanOrAnUnsavedMeshIsLost) {
  const RunTreeCopy tree(TARVEL_RUN_DIR);
  ShotFolder shots(fs::path(GUI_SHOTS_DIR) / "WindowCloseProgram.AsksBeforeAScanOrAnUnsavedMeshIsLost");
  const fs::path saved = shots.Path() / "kept.ply";
  const std::string answers =
      tree.WriteDialogAnswers({"IDCANCEL", "IDCANCEL", saved.string() + " #1", "IDOK"});
  ProgramDriver p(tree,
                  EnvironmentChanges{{"TARVEL_VIRTUAL_QS10_SCENE", tree.BuiltInScene()},
                                     {"TARVEL_DIALOG_SCRIPT", answers}},
                  shots);
  ASSERT_TRUE(p.Started());
  const ButtonPlaces places{p.Width(), p.Height()};
  ASSERT_TRUE(p.WaitForScreen("guide", IsGuidePage, kPageBound));
  ASSERT_TRUE(p.PressUntil(places.GuideNext(), "guide_next", IsSecondGuidePage, kPageBound));
  ASSERT_TRUE(p.PressUntil(places.GuideLeave(), "guide_leave", IsIndexPage, kPageBound));
  ASSERT_TRUE(p.PressUntil(places.Scan(), "scan", IsSetUpPage, kPageBound));
  ASSERT_TRUE(p.WaitForLog("camera_open", kStreamOpenedLog, 1, kDeviceBound));
  // At 640x480 no reminder stands over the scanning page's buttons.
  ASSERT_TRUE(p.PressUntil(places.Resolution640(), "resolution_640", Shows640Chosen, kPageBound));
  ASSERT_TRUE(p.WaitForLog("camera_640", "Stream Width = 640", 1, kDeviceBound));
  ASSERT_TRUE(p.PressUntil(places.Start(), "start", Scanning, kPageBound));
  const Clock::time_point started = Clock::now();
  ASSERT_TRUE(p.WaitForScreen(
      "scanning", [&](const QImage& s) { return Scanning(s) && Clock::now() - started > kScanTime; },
      kPageBound));

  // During the scan: Cancel, and the scan goes on.
  ASSERT_TRUE(p.RequestClose());
  ASSERT_TRUE(p.WaitForLog("close_during_scan", std::string(kQuestion) + "IDCANCEL", 1, kPageBound))
      << "the close ended the scan without a question";
  const QImage afterCancel = p.Shot("close_during_scan_cancelled");
  const QRect whole(0, 0, p.Width(), p.Height());
  ASSERT_TRUE(p.WaitForScreen(
      "scan_goes_on",
      [&](const QImage& s) { return Scanning(s) && CountChanged(s, afterCancel, whole) > kMovedPixels; },
      kPageBound));
  p.Shot("scan_goes_on");
  EXPECT_EQ(CountOf(p.Log(), kFinishedMeshLog), 0);

  // Stop: the scan's mesh, saved nowhere yet.
  ASSERT_TRUE(p.PressUntil(places.Stop(), "stop", IsEditPage, kPageBound));
  ASSERT_TRUE(p.WaitForScreen("mesh", EditPageWithMesh, kPageBound));
  EXPECT_EQ(CountOf(p.Log(), kFinishedMeshLog), 1);
  p.Shot("scanned_mesh");

  // An edit, then a close: Cancel keeps the mesh and its history.
  ASSERT_TRUE(p.MoveTo({p.Width() / 2, p.Height() / 2}) && p.Key("f"));
  ASSERT_TRUE(p.WaitForLog("edit", kHistoryLog, 1, kPageBound));
  const fs::path history = tree.Path() / "Config_files" / "tmp";
  ASSERT_FALSE(fs::is_empty(history));
  ASSERT_TRUE(p.RequestClose());
  ASSERT_TRUE(p.WaitForLog("close_unsaved", std::string(kQuestion) + "IDCANCEL", 2, kPageBound));
  ASSERT_TRUE(p.WaitForScreen("mesh_kept", EditPageWithMesh, kPageBound));
  p.Shot("close_with_unsaved_mesh_cancelled");
  EXPECT_FALSE(fs::is_empty(history)) << "the history stays";

  // Then the user saves.
  ASSERT_TRUE(SaveThroughButton(p, "save", kPageBound));
  EXPECT_TRUE(fs::is_regular_file(saved));
  EXPECT_GT(fs::file_size(saved), 1000u);

  // Another edit, and OK: the program ends with status 0, the history goes.
  // (A second fill would find no hole left and change nothing; a delete is
  // an edit even with nothing selected.)
  const int edits = CountOf(p.Log(), kHistoryLog);
  ASSERT_TRUE(p.MoveTo({p.Width() / 2, p.Height() / 2}) && p.Key("Delete"));
  ASSERT_TRUE(p.WaitForLog("second_edit", kHistoryLog, edits + 1, kPageBound));
  const ProgramOutcome outcome = p.Close(kCloseBound);
  EXPECT_TRUE(outcome.finished) << Describe(outcome);
  EXPECT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(CountOf(outcome.out, std::string(kQuestion) + "IDOK"), 1) << outcome.out;
  EXPECT_EQ(CountOf(outcome.out, kQuestion), 3);
  EXPECT_TRUE(fs::is_empty(history)) << "the history goes with the program";
}

}  // namespace
