// Two real programs in one work folder: the first one runs with its window
// under the test run's X server, the second starts beside it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "program_window.h"
#include "support/program_run.h"
#include "support/temp_folder.h"
#include "support/work_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr std::chrono::seconds kProgramBound(120);

const EnvironmentChanges kCamera = {{"FAKE_CAMERA_NAME", "QS10"}, {"FAKE_CAMERA_STATUS", "0"}};

// A start without a display: its boxes are logged on stdout, and it ends at
// the window (status 1) when nothing stops it before.
ProgramOutcome StartWithoutDisplay(const WorkFolder& folder) {
  EnvironmentChanges environment = kCamera;
  environment.insert(
      environment.end(),
      {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"TARVEL_DIALOG_SCRIPT", std::nullopt}});
  return RunProgramToEnd(TARVEL_PROGRAM, {}, folder.Path().string(), environment, kProgramBound);
}

// A second start in the folder of a running program would clear that one's
// undo history (its next step back would show the other program's mesh)
// and save its settings over the first one's. It is told and touches
// nothing; once the first program is killed, the folder is free again.
TEST(OneProgramPerFolder, ASecondStartIsToldAndTouchesNothingUntilTheFirstIsGone) {
  const WorkFolder folder(FAKE_CAMERA_PLUGIN, TARVEL_RUN_DIR);
  folder.Write("dialog_answers.txt", "");
  EnvironmentChanges environment = kCamera;
  environment.push_back({"TARVEL_DIALOG_SCRIPT", (folder.Path() / "dialog_answers.txt").string()});
  RunningProgram first(TARVEL_PROGRAM, {}, folder.Path().string(), environment);
  const FoundWindow window = FindWindow("Tarvel3D v3.0.2.204", first.Pid());
  ASSERT_NE(window.id, 0u) << first.OutputSoFar();

  // The first program's step of history, as an edit of its mesh writes it.
  const fs::path snapshot = folder.Path() / "Config_files/tmp/0.tgl";
  folder.Write("Config_files/tmp/0.tgl", "the first program's mesh");
  const std::string settings = test_support::ReadFile(folder.Path() / "set_edit.xml");
  const fs::file_time_type settingsTime = fs::last_write_time(folder.Path() / "set_edit.xml");

  const ProgramOutcome second = StartWithoutDisplay(folder);
  EXPECT_TRUE(second.finished) << Describe(second);
  EXPECT_EQ(second.exitCode, 1) << Describe(second);
  const std::string box = "[dialog] MessageBox | Error | Tarvel 3D already runs in the folder " +
                          folder.Path().string() +
                          ". One folder serves one running program: use that one, or start this one in "
                          "another folder. | MB_OK|MB_ICONWARNING | IDOK\n";
  EXPECT_NE(second.out.find(box), std::string::npos) << Describe(second);
  // It ends before the camera probe and before the work folder is used.
  EXPECT_EQ(second.out.find("CurrentWorkDirectory: "), std::string::npos) << Describe(second);
  EXPECT_EQ(test_support::ReadFile(snapshot), "the first program's mesh");
  EXPECT_EQ(test_support::ReadFile(folder.Path() / "set_edit.xml"), settings);
  EXPECT_EQ(fs::last_write_time(folder.Path() / "set_edit.xml"), settingsTime);
  EXPECT_TRUE(first.OutputSoFar().find("[dialog]") == std::string::npos) << first.OutputSoFar();

  // A killed program cleans nothing up; the system releases its claim.
  ::kill(first.Pid(), SIGKILL);
  const ProgramOutcome killed = first.Wait(kProgramBound);
  ASSERT_TRUE(killed.finished) << Describe(killed);
  const ProgramOutcome third = StartWithoutDisplay(folder);
  EXPECT_EQ(third.out.find("already runs"), std::string::npos) << Describe(third);
  EXPECT_NE(third.out.find("Clear backup files of mesh history"), std::string::npos) << Describe(third);
  EXPECT_FALSE(fs::exists(snapshot)) << "a start with the folder to itself clears the history";
}

}  // namespace
