// Start-up of the real program in temporary work folders, without a
// display: every failure shows its box (logged by the log-only dialogs),
// opens no window and ends with status 1.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/work_folder.h"

namespace {

struct StartupCase {
  std::string name;
  // Prepares the work folder.
  void (*prepare)(const WorkFolder& folder);
  EnvironmentChanges environment;
  std::vector<std::string> stdoutHas;
  std::vector<std::string> stdoutLacks;
  std::string stderrHas;
};

const std::string kNoCameraBox = "[dialog] MessageBox | Error | Can't find depth camera! | MB_OK | IDOK\n";
const std::string kWindowBox =
    "[dialog] MessageBox | ERROR | Window Creation Error. | MB_OK|MB_ICONWARNING | IDOK\n";
const std::string kWorkFolderLine = "CurrentWorkDirectory: ";

const std::string kSettingsBox =
    "[dialog] MessageBox | Configuration error | Please check set_edit.xml! | MB_OK | IDOK\n";
const std::string kScanConfigBox =
    "[dialog] MessageBox | Error of configurations | Please create scan3d_config.txt in device name folder | "
    "MB_OK | IDOK\n";

void KeepAsMade(const WorkFolder&) {}

// Rewrites the work folder's set_edit.xml with its first `from` replaced.
void EditSettings(const WorkFolder& folder, const std::string& from, const std::string& to) {
  std::ifstream in(folder.Path() / "set_edit.xml");
  std::stringstream text;
  text << in.rdbuf();
  std::string settings = text.str();
  const std::size_t at = settings.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  folder.Write("set_edit.xml", settings.replace(at, from.size(), to));
}

TEST(Startup, FailuresShowTheirBoxOpenNoWindowAndExitWithOne) {
  const std::vector<StartupCase> cases = {
      {"no camera.json",
       [](const WorkFolder& f) { f.Remove("camera.json"); },
       {},
       {"ulvo::Camera() can not open file", kNoCameraBox},
       {kWorkFolderLine},
       ""},
      {"plug-in reports no camera",
       &KeepAsMade,
       {{"FAKE_CAMERA_STATUS", "-1"}},
       {"Create camera fail", kNoCameraBox},
       {kWorkFolderLine},
       ""},
      {"unknown camera model",
       [](const WorkFolder& f) { f.Write("camera.json", "{\"camera\": \"X9\"}"); },
       {},
       {kNoCameraBox},
       {kWorkFolderLine},
       ""},
      {"no plug-in file",
       [](const WorkFolder& f) { f.Remove("camera"); },
       {},
       {"Failed to load library.", kNoCameraBox},
       {kWorkFolderLine},
       ""},
      {"malformed camera.json",
       [](const WorkFolder& f) { f.Write("camera.json", "{ \"camera\": "); },
       {},
       {},
       {"[dialog]", kWorkFolderLine},
       "camera.json"},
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
       [](const WorkFolder& f) { f.Remove("Config_files/QS10/1280x720/scan3d_config.txt"); },
       {},
       {kScanConfigBox},
       {kWindowBox},
       ""},
      {"SizeMode 0 starts small",
       [](const WorkFolder& f) { EditSettings(f, "<SizeMode>2</SizeMode>", "<SizeMode>0</SizeMode>"); },
       {},
       {"Editor.SizeMode 0 (default) has no scan set-up; starting with small", kWindowBox},
       {},
       ""},
      {"ResolutionMode 1 reads the 640x480 folder",
       [](const WorkFolder& f) {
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
       {kNoCameraBox},
       ""},
  };
  for (const StartupCase& c : cases) {
    SCOPED_TRACE(c.name);
    const WorkFolder folder(FAKE_CAMERA_PLUGIN, TARVEL_RUN_DIR);
    c.prepare(folder);
    EnvironmentChanges environment = {{"DISPLAY", std::nullopt},
                                      {"WAYLAND_DISPLAY", std::nullopt},
                                      {"TARVEL_DIALOG_SCRIPT", std::nullopt},
                                      {"FAKE_CAMERA_NAME", "QS10"},
                                      {"FAKE_CAMERA_STATUS", "0"}};
    environment.insert(environment.end(), c.environment.begin(), c.environment.end());
    const ProgramOutcome outcome = RunProgramToEnd(TARVEL_PROGRAM, {}, folder.Path().string(), environment);

    EXPECT_TRUE(outcome.finished) << Describe(outcome);
    EXPECT_EQ(outcome.exitCode, 1) << Describe(outcome);
    for (const std::string& text : c.stdoutHas) {
      EXPECT_NE(outcome.out.find(text), std::string::npos) << text << "\n" << Describe(outcome);
    }
    for (const std::string& text : c.stdoutLacks) {
      EXPECT_EQ(outcome.out.find(text), std::string::npos) << text << "\n" << Describe(outcome);
    }
    EXPECT_NE(outcome.err.find(c.stderrHas), std::string::npos) << Describe(outcome);
  }
}

}  // namespace
