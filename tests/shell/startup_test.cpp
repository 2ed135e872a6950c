// Start-up of the real program in temporary work folders, without a
// display: every failure shows its box (logged by the log-only dialogs),
// opens no window and ends with status 1.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/process_end.h"
#include "support/program_run.h"
#include "support/work_folder.h"

namespace {

// One start-up scenario. prepare changes the fresh work folder. environment is appended after the
// common variables set in the loop. Every stdoutHas string must occur in stdout as a substring,
// and no stdoutLacks string may occur.
struct StartupCase {
  std::string name;
  // Prepares the work folder.
  void (*prepare)(const WorkFolder& folder);
  EnvironmentChanges environment;
  std::vector<std::string> stdoutHas;
  std::vector<std::string> stdoutLacks;
  std::string stderrHas;  // empty: stderr is not looked at
};

// The camera-missing box; its reason follows.
const std::string kNoCameraBox = "[dialog] MessageBox | Error | Can't find depth camera! ";
// Logged when window creation fails, which must happen with no display variables set. Cases that
// fail on a settings or scan file require it to be absent, showing they stopped before a window
// was tried. Cases that pass those checks require it, since that failure is what still ends them
// with status 1.
const std::string kWindowBox =
    "[dialog] MessageBox | ERROR | Window Creation Error. | MB_OK|MB_ICONWARNING | IDOK\n";
// The camera cases require this line to be absent, which shows their failure came before the work
// folder was reported.
const std::string kWorkFolderLine = "CurrentWorkDirectory: ";

// Exact text for a PenSize that is missing and for one that is not a whole number; both cases
// expect it.
const std::string kSettingsBox =
    "[dialog] MessageBox | Configuration error | Please check set_edit.xml! The key \"Editor.PenSize\" is "
    "missing "
    "or not a whole number. | MB_OK | IDOK\n";
// The camera box with the prefix of its reason. The concrete reason, such as missing, FIFO,
// folder, link loop or parse position, is checked as a separate substring.
const std::string kCameraJsonBox = kNoCameraBox + "camera.json cannot be read: ";
// Logged when scan3d_config.txt cannot be opened. The empty and one-name cases require it to be
// absent, because those files open but hold nothing usable.
const std::string kScanConfigOpenBox =
    "[dialog] MessageBox | Init3DscanConfig error | Could Not open scan3d_config.txt. | "
    "MB_OK|MB_ICONINFORMATION | "
    "IDOK\n";
// Followed by the file's path and what is wrong with it.
const std::string kScanConfigBox =
    "[dialog] MessageBox | Error of configurations | Please create scan3d_config.txt in device name "
    "folder\\n";

// A start that has not ended by then hangs.
constexpr std::chrono::seconds kStartupBound(60);

// For cases that run on the folder exactly as WorkFolder built it.
void KeepAsMade(const WorkFolder&) {}

// The scan config of the QS10 folder for resolution mode 0. The ResolutionMode 1 case requires its
// 1280x720 path to stay out of stdout.
const std::string kScanConfigFile = "Config_files/QS10/1280x720/scan3d_config.txt";

// Puts a FIFO, which no program writes to, in the place of relative.
void FifoInPlaceOf(const WorkFolder& folder, const std::string& relative) {
  // Removes the file first because mkfifo fails on an existing path. A failed ASSERT returns only
  // from this helper, so the case still runs.
  folder.Remove(relative);
  ASSERT_EQ(::mkfifo((folder.Path() / relative).c_str(), 0600), 0) << relative;
}

// Rewrites the work folder's set_edit.xml with its first `from` replaced.
void EditSettings(const WorkFolder& folder, const std::string& from, const std::string& to) {
  std::ifstream in(folder.Path() / "set_edit.xml");
  std::stringstream text;
  text << in.rdbuf();
  std::string settings = text.str();
  // Only the first exact occurrence is replaced. If it is not found, the ASSERT stops the helper
  // before it writes, leaving the file unchanged.
  const std::size_t at = settings.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  folder.Write("set_edit.xml", settings.replace(at, from.size(), to));
}

// Every case, including those whose settings are only corrected with a warning, must end with
// status 1 within the 60 s bound. The ones that pass all checks get there only through the window
// box.
TEST(Startup, FailuresShowTheirBoxOpenNoWindowAndExitWithOne) {
  const std::vector<StartupCase> cases = {
      {"no camera.json",
       [](const WorkFolder& f) { f.Remove("camera.json"); },
       {},
       {"ulvo::Camera() can not open file", kCameraJsonBox,
        "/camera.json: the file is missing | MB_OK | IDOK\n"},
       {kWorkFolderLine},
       ""},
      {"a FIFO as camera.json",
       [](const WorkFolder& f) { FifoInPlaceOf(f, "camera.json"); },
       {},
       {"ulvo::Camera() can not open file", kCameraJsonBox, "/camera.json: it is a FIFO | MB_OK | IDOK\n"},
       {kWorkFolderLine},
       ""},
      {"a folder as camera.json",
       [](const WorkFolder& f) {
         f.Remove("camera.json");
         // A directory with the file's name, so opening it as a file fails with the folder reason.
         std::filesystem::create_directory(f.Path() / "camera.json");
       },
       {},
       {kCameraJsonBox, "/camera.json: it is a folder | MB_OK | IDOK\n"},
       {kWorkFolderLine},
       ""},
      {"camera.json a symbolic link to itself",
       [](const WorkFolder& f) {
         f.Remove("camera.json");
         // The relative target resolves in the link's own folder, so the link points at itself and
         // following it fails with the system's "Too many levels of symbolic links".
         std::filesystem::create_symlink("camera.json", f.Path() / "camera.json");
       },
       {},
       {kCameraJsonBox, "/camera.json: Too many levels of symbolic links | MB_OK | IDOK\n"},
       {kWorkFolderLine},
       ""},
      {"plug-in reports no camera",
       &KeepAsMade,
       {{"FAKE_CAMERA_STATUS", "-1"}},
       {"Create camera fail", kNoCameraBox + "The camera library ",
        "/libDepthCamQS10.so made no camera. | MB_OK"},
       {kWorkFolderLine},
       ""},
      {"unknown camera model",
       [](const WorkFolder& f) { f.Write("camera.json", "{\"camera\": \"X9\"}"); },
       {},
       {kNoCameraBox + "camera.json names no known camera model: \"X9\" | MB_OK | IDOK\n"},
       {kWorkFolderLine},
       ""},
      {"no plug-in file",
       [](const WorkFolder& f) { f.Remove("camera"); },
       {},
       {"Failed to load library.",
        kNoCameraBox + "The camera library cannot be loaded: ", "libDepthCamQS10.so"},
       {kWorkFolderLine},
       ""},
      {"malformed camera.json",
       [](const WorkFolder& f) { f.Write("camera.json", "{ \"camera\": "); },
       {},
       {kCameraJsonBox, "camera.json(1): "},
       {kWorkFolderLine},
       "camera.json"},
      {"camera.json without the camera key",
       [](const WorkFolder& f) { f.Write("camera.json", "{ \"model\": \"QS10\" }"); },
       {},
       {kCameraJsonBox + "No such node (camera) | MB_OK | IDOK\n"},
       {kWorkFolderLine},
       "No such node (camera)"},
      {"set_edit.xml without a key",
       [](const WorkFolder& f) { EditSettings(f, "<PenSize>10</PenSize>", ""); },
       {},
       {"No such node (Editor.PenSize)", kSettingsBox},
       {kWindowBox},
       ""},
      {"set_edit.xml with a value of the wrong type",
       [](const WorkFolder& f) { EditSettings(f, "<PenSize>10</PenSize>", "<PenSize>ten</PenSize>"); },
       {},
       {"conversion of data", kSettingsBox},
       {kWindowBox},
       ""},
      {"no scan3d_config.txt",
       [](const WorkFolder& f) { f.Remove(kScanConfigFile); },
       {},
       {kScanConfigBox, kScanConfigFile + ": the file is missing | MB_OK | IDOK\n"},
       {kWindowBox},
       ""},
      {"a FIFO as scan3d_config.txt",
       [](const WorkFolder& f) { FifoInPlaceOf(f, kScanConfigFile); },
       {},
       {kScanConfigOpenBox, kScanConfigBox, kScanConfigFile + ": it is a FIFO | MB_OK | IDOK\n"},
       {kWindowBox},
       ""},
      {"an empty scan3d_config.txt",
       [](const WorkFolder& f) { f.Write(kScanConfigFile, ""); },
       {},
       {kScanConfigBox, kScanConfigFile + ": it holds no size name with a file name | MB_OK | IDOK\n"},
       {kScanConfigOpenBox, kWindowBox},
       ""},
      {"a scan3d_config.txt of one size name alone",
       [](const WorkFolder& f) { f.Write(kScanConfigFile, "medium\n"); },
       {},
       {kScanConfigBox, kScanConfigFile + ": it holds no size name with a file name | MB_OK | IDOK\n"},
       {kScanConfigOpenBox, kWindowBox},
       ""},
      {"LanguageIndex 2 starts in English",
       [](const WorkFolder& f) {
         // Not a failure: the program warns, falls back and carries on to window creation, so
         // nothing is required to be absent.
         EditSettings(f, "<LanguageIndex>0</LanguageIndex>", "<LanguageIndex>2</LanguageIndex>");
       },
       {},
       {"Editor.LanguageIndex 2 is not a language (0 English, 1 Traditional Chinese); starting in English",
        kWindowBox},
       {},
       ""},
      {"SizeMode 0 starts small",
       [](const WorkFolder& f) { EditSettings(f, "<SizeMode>2</SizeMode>", "<SizeMode>0</SizeMode>"); },
       {},
       {"Editor.SizeMode 0 (default) has no scan set-up; starting with small", kWindowBox},
       {},
       ""},
      {"ResolutionMode 1 reads the 640x480 folder",
       [](const WorkFolder& f) {
         // Mode 1 must read the 640x480 config, and no 1280x720 scan config path may appear
         // anywhere in stdout.
         EditSettings(f, "<ResolutionMode>0</ResolutionMode>", "<ResolutionMode>1</ResolutionMode>");
       },
       {},
       {"Read Scan3D config file : ", "QS10/640x480/scan3d_config.txt", kWindowBox},
       {"1280x720/scan3d_config.txt"},
       ""},
      {"camera found, no display",
       &KeepAsMade,
       {},
       {"Device name : QS10", kWorkFolderLine, kWindowBox},
       {"Can't find depth camera!"},
       ""},
  };
  for (const StartupCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, so one case's changes never reach the next.
    const WorkFolder folder(FAKE_CAMERA_PLUGIN, TARVEL_RUN_DIR);
    c.prepare(folder);
    // Both display variables and the dialog script variable are removed (nullopt). The fake camera
    // names QS10 with status 0 unless a case appends its own value.
    EnvironmentChanges environment = {{"DISPLAY", std::nullopt},
                                      {"WAYLAND_DISPLAY", std::nullopt},
                                      {"TARVEL_DIALOG_SCRIPT", std::nullopt},
                                      {"FAKE_CAMERA_NAME", "QS10"},
                                      {"FAKE_CAMERA_STATUS", "0"}};
    // Case variables come after the defaults, for example FAKE_CAMERA_STATUS -1 for the plug-in
    // case.
    environment.insert(environment.end(), c.environment.begin(), c.environment.end());
    const ProgramOutcome outcome =
        RunProgramToEnd(TARVEL_PROGRAM, {}, folder.Path().string(), environment, kStartupBound);

    // finished false means the 60 s bound ran out; the exit code is then checked as well.
    EXPECT_TRUE(outcome.finished) << Describe(outcome);
    EXPECT_EQ(outcome.exitCode, 1) << Describe(outcome);
    for (const std::string& text : c.stdoutHas) {
      EXPECT_NE(outcome.out.find(text), std::string::npos) << text << "\n" << Describe(outcome);
    }
    for (const std::string& text : c.stdoutLacks) {
      EXPECT_EQ(outcome.out.find(text), std::string::npos) << text << "\n" << Describe(outcome);
    }
    // Only the camera.json parse cases look at stderr.
    if (!c.stderrHas.empty()) {
      EXPECT_NE(outcome.err.find(c.stderrHas), std::string::npos) << Describe(outcome);
    }
  }
}

// A damaged camera.json with stdin an open pipe that nobody writes to (a
// service, a script): the box with the reason, and the program ends at once
// instead of waiting for a key press that never comes.
TEST(Startup, DamagedCameraJsonEndsWithoutWaitingOnAPipe) {
  const WorkFolder folder(FAKE_CAMERA_PLUGIN, TARVEL_RUN_DIR);
  folder.Write("camera.json", "{ \"camera\": ");
  // kOpenPipe gives the child a stdin that stays open with nothing written. A program waiting for
  // input would block until the bound, and finished would be false.
  RunningProgram program(TARVEL_PROGRAM, {}, folder.Path().string(),
                         {{"DISPLAY", std::nullopt},
                          {"WAYLAND_DISPLAY", std::nullopt},
                          {"TARVEL_DIALOG_SCRIPT", std::nullopt},
                          {"FAKE_CAMERA_NAME", "QS10"},
                          {"FAKE_CAMERA_STATUS", "0"}},
                         ChildStdin::kOpenPipe);
  const ProgramOutcome outcome = program.Wait(kStartupBound);
  EXPECT_TRUE(outcome.finished) << Describe(outcome);
  EXPECT_EQ(outcome.exitCode, 1) << Describe(outcome);
  EXPECT_NE(outcome.out.find(kCameraJsonBox), std::string::npos) << Describe(outcome);
}

// New files of saves that a kill cut short: those of the program's own work
// files whose process has ended go at the next start; a running process's
// (here this test's), files that only look alike, and those of a user's
// file in the work folder (the GLB converter no longer works there), stay.
TEST(Startup, RemovesWhatInterruptedSavesOfItsWorkFilesLeft) {
  const WorkFolder folder(FAKE_CAMERA_PLUGIN, TARVEL_RUN_DIR);
  // An id whose process has ended, so its partial files count as left behind; this test's own pid
  // stands for a running process.
  const std::string ended = std::to_string(test_support::EndedProcessId());
  const std::string running = std::to_string(::getpid());
  const struct {
    std::string name;
    bool stays;
  } files[] = {
      {"set_edit.xml.partial-" + ended + "-12", false},
      {"Config_files/tmp/last.tgl.partial-" + ended + "-3", false},
      {"test.ply.partial-" + ended + "-0", true},
      {"set_edit.xml.partial-" + ended + "-12.keep", true},
      {"set_edit.xml.partial-" + running + "-1", true},
      {"test.ply.partial-" + ended + "-0.keep", true},
      {"test.ply.partial-" + ended, true},
      {"mine.ply.partial-" + ended + "-0", true},
  };
  for (const auto& f : files) folder.Write(f.name, "half a file");

  const ProgramOutcome outcome = RunProgramToEnd(TARVEL_PROGRAM, {}, folder.Path().string(),
                                                 {{"DISPLAY", std::nullopt},
                                                  {"WAYLAND_DISPLAY", std::nullopt},
                                                  {"TARVEL_DIALOG_SCRIPT", std::nullopt},
                                                  {"FAKE_CAMERA_NAME", "QS10"},
                                                  {"FAKE_CAMERA_STATUS", "0"}},
                                                 kStartupBound);
  // The window box shows the start got past clean-up to window creation. The ASSERTs end the test
  // before files are judged after a start that went wrong.
  ASSERT_TRUE(outcome.finished) << Describe(outcome);
  ASSERT_NE(outcome.out.find(kWindowBox), std::string::npos) << Describe(outcome);
  for (const auto& f : files) {
    // Each file must exist exactly when stays is true.
    EXPECT_EQ(std::filesystem::exists(folder.Path() / f.name), f.stays) << f.name;
  }
}

}  // namespace
