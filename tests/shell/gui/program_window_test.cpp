// The real program under the test run's X server, seen from outside: its
// window, its first frame, and the window manager's close button.
#include "program_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <filesystem>

#include "support/program_run.h"
#include "support/work_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(ProgramWindow, ShowsTheGreyFrameAndClosesLikeTheCloseButtonAsks) {
  const WorkFolder folder(FAKE_CAMERA_PLUGIN, TARVEL_RUN_DIR);
  folder.Write("Config_files/tmp/1.tgl", "history");
  folder.Write("Config_files/tmp/last.tgl", "history");
  ::chmod((folder.Path() / "Config_files/tmp/last.tgl").c_str(), 0444);
  folder.Write("dialog_answers.txt", "");
  RunningProgram program(TARVEL_PROGRAM, {}, folder.Path().string(),
                         {{"FAKE_CAMERA_NAME", "QS10"},
                          {"FAKE_CAMERA_STATUS", "0"},
                          {"TARVEL_DIALOG_SCRIPT", (folder.Path() / "dialog_answers.txt").string()}});

  const FoundWindow window = FindWindow("Tarvel3D v3.0.2.204", program.Pid());
  ASSERT_NE(window.id, 0u) << program.OutputSoFar();
  EXPECT_EQ(window.width, 1920);
  EXPECT_EQ(window.height, 1000);

  // The first frames may still be on their way: grab until the user guide
  // shows (its card at the centre, the clear colour around it).
  const fs::path shots =
      fs::path(GUI_SHOTS_DIR) / "ProgramWindow.ShowsTheGreyFrameAndClosesLikeTheCloseButtonAsks";
  fs::create_directories(shots);
  const std::string shot = (shots / "from_outside.png").string();
  const QImage image = GrabGuidePage(window, shot, std::chrono::seconds(60));
  ASSERT_EQ(image.size(), QSize(1920, 1000));
  for (const QPoint at : {QPoint(0, 0), QPoint(1919, 999)}) {
    EXPECT_EQ(image.pixelColor(at), QColor(128, 128, 128)) << at.x() << "," << at.y();
  }
  EXPECT_NE(image.pixelColor(960, 500), QColor(128, 128, 128));

  const ProgramOutcome closed = RunProgramToEnd(WINDOW_PROBE, {"close", std::to_string(window.id)}, ".", {});
  ASSERT_EQ(closed.exitCode, 0) << Describe(closed);
  const ProgramOutcome outcome = program.Wait(std::chrono::seconds(120));
  EXPECT_TRUE(outcome.finished) << Describe(outcome);
  EXPECT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_TRUE(fs::exists(folder.Path() / "Config_files/tmp"));
  EXPECT_TRUE(fs::is_empty(folder.Path() / "Config_files/tmp")) << Describe(outcome);
  EXPECT_EQ(outcome.out.find("[dialog]"), std::string::npos) << "no box on a normal start and close";
}

}  // namespace
