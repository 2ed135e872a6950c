/*
 * Tests the start-up configuration. The size-mode and resolution name helpers are checked for
 * every mode, including out-of-range ones. The main test builds a work folder with a settings XML,
 * a scan table and a history snapshot. It makes that folder the current directory and runs
 * SetWorkingDirectory and InitAppConfig. It then checks the config folder, the settings, tables
 * and view state read from disk, and the emptied history. Last it saves the settings and reads
 * them back.
 */
#include "app_config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "drawing_2d.h"
#include "editor_settings.h"
#include "mesh_history.h"
#include "platform/dialog_log.h"
#include "platform/dialogs.h"
#include "scan_config.h"
#include "startup.h"
#include "support/temp_folder.h"
#include "tarvel3d.h"
#include "ui_text_table.h"
#include "view_presets.h"

namespace {

using testing::HasSubstr;

TEST(AppConfigNames, SizeAndResolutionOfTheSettings) {
  const std::pair<int, const char*> sizes[] = {
      {1, "small"}, {2, "medium"}, {3, "large"}, {7, "medium"}, {-1, "medium"}};
  // Size modes outside 1 to 3, such as 7 or -1, fall back to "medium", and resolutions other than
  // 1 fall back to "1280x720".
  for (const auto& [mode, name] : sizes) EXPECT_EQ(SizeModeName(mode), name) << mode;
  const std::pair<int, const char*> resolutions[] = {{0, "1280x720"}, {1, "640x480"}, {7, "1280x720"}};
  for (const auto& [mode, name] : resolutions) EXPECT_EQ(ResolutionName(mode), name) << mode;
}

// "default" has no scan set-up: the program starts in "small" and says so.
TEST(AppConfigNames, SizeModeZeroStartsSmallWithALogLine) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(SizeModeName(0), "small");
  // Mode 0 must both map to "small" and log a line naming SizeMode 0.
  EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("SizeMode 0"));
}

// Only the size mode, resolution mode and language index vary. CheckSurface is false here so a
// test can tell the file's value from the start value.
std::string SettingsXml(int sizeMode, int resolutionMode, int languageIndex) {
  return "<Editor><CheckSurface>false</CheckSurface><CheckLight>false</CheckLight>"
         "<CheckColor>true</CheckColor><PenSize>10</PenSize><FillHoleSize>100000</FillHoleSize>"
         "<SizeMode>" +
         std::to_string(sizeMode) + "</SizeMode><ViewMode>0</ViewMode><ResolutionMode>" +
         std::to_string(resolutionMode) + "</ResolutionMode><LanguageIndex>" + std::to_string(languageIndex) +
         "</LanguageIndex><CheckLine>false</CheckLine><CheckPoint>false</CheckPoint>"
         "<CheckWorldPlan>false</CheckWorldPlan><BoundingBox>false</BoundingBox>"
         "<BuzzerActive>false</BuzzerActive><DoNotRemindMe>false</DoNotRemindMe><RemindScan>true</RemindScan>"
         "<SmoothTimes>0</SmoothTimes><MeshComparisonICP>1e-5</MeshComparisonICP>"
         "<MeshComparisonSampling>50000</MeshComparisonSampling><ScanPointZNear>0</ScanPointZNear>"
         "<ScanPointZFar>0</ScanPointZFar></Editor>";
}

// The whole configuration step on a work folder like the run tree's.
TEST(AppConfig, InitReadsSettingsScanTableAndSetsTheStartView) {
  // A log-only dialog service keeps any message box from blocking the run.
  platform::InstallDialogService(platform::MakeLogOnlyDialogs());
  test_support::TempFolder dir;
  // Size mode 0 should become "small" with a log line, resolution 1 should become "640x480", and
  // language 1 should give the Chinese toolbar labels and font.
  dir.Write("set_edit.xml", SettingsXml(0, 1, 1));
  // Each line of the scan table pairs a size name with a file name, which is resolved inside the
  // device's resolution folder; "small s.json" becomes Config_files/QS10/640x480/s.json.
  dir.Write("Config_files/QS10/640x480/scan3d_config.txt", "small s.json\nmedium m.json\nlarge l.json\n");
  // A leftover history snapshot and a non-zero historyIndex let the test show that start-up
  // empties the history and resets the index to 0.
  dir.Write("Config_files/tmp/3.tgl", "snapshot");
  cameraDeviceName = "QS10";
  UiTextTable texts;
  uiTexts = &texts;
  historyIndex = 2;

  // The work folder is the current directory, as the camera probe found it.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  testing::internal::CaptureStdout();
  SetWorkingDirectory(workFolder);
  InitAppConfig();
  const std::string log = testing::internal::GetCapturedStdout();
  // The previous directory is restored straight after the call and before any assertion, so a
  // failing check cannot leave later tests in the temporary folder.
  std::filesystem::current_path(previous);
  uiTexts = nullptr;

  EXPECT_EQ(std::string(configFolder), dir.Path().string() + "/Config_files");
  EXPECT_FALSE(Editor.CheckSurface);  // the file wins over the start value
  EXPECT_EQ(resolutionName, "640x480");
  EXPECT_EQ(sizeModeName, "small");
  EXPECT_THAT(log, HasSubstr("SizeMode 0"));
  EXPECT_EQ(ScanConfigMap["small"].path, dir.Path().string() + "/Config_files/QS10/640x480/s.json");
  EXPECT_EQ(distanceThresholds.at("1280x720").at("small")[0], 19);
  EXPECT_EQ(distanceThresholds.at("640x480").at("large")[2], 12);
  EXPECT_EQ(roiTable.at("1280x720")[1].x, 320);
  EXPECT_TRUE(savedDisplayFlags.at("CheckSurface"));
  const OrthoBox& text = orthoBoxes.at("text");
  EXPECT_EQ(text.right, iWidth);
  EXPECT_EQ(text.top, iHeight);
  EXPECT_EQ(text.near, -15000);
  EXPECT_EQ(text.far, 15000);
  for (const char* layer : {"default", "axis_object", "image"}) EXPECT_EQ(orthoBoxes.at(layer).right, 0);
  EXPECT_EQ(toolbarLabels.at(L"Split"), L"剪裁");
  EXPECT_EQ(uiFontFace, L"微軟正黑體");
  for (int i = 0; i < 9; ++i) EXPECT_EQ(CameraRotate[i], kStartViewRotation[i]);
  EXPECT_EQ(CameraTrans[0], 0);
  EXPECT_EQ(lightVector[2], 1);
  EXPECT_EQ(historyIndex, 0);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Config_files/tmp/3.tgl"));

  // A later save writes the size that was started with.
  SaveEditorSettings();
  ulvo::XmlParser3D reader;
  EditorSettings saved;
  ASSERT_TRUE(ReadEditorSettings(reader, dir.Path().string() + "/set_edit.xml", saved));
  EXPECT_EQ(saved.SizeMode, 1);
  EXPECT_EQ(saved.ResolutionMode, 1);
}

}  // namespace
