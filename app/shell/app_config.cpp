/*
 * InitAppConfig fills the application's configuration globals in one fixed order on the main
 * thread. The Editor settings load first; the resolution name comes from them, and the scan
 * configuration then reads with that name. Next come the size name, the window size taken from the
 * desktop and the text layer sized to it. Any configuration failure ends the process with status
 * 1.
 */
#include "app_config.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "drawing_2d.h"
#include "editor_settings.h"
#include "mesh_history.h"
#include "platform/dialogs.h"
#include "scan_config.h"
#include "startup.h"
#include "tarvel3d.h"
#include "ui_text_table.h"
#include "view_presets.h"
#include "window_size.h"

std::string resolutionName;
std::string sizeModeName;
std::map<std::string, std::array<RoiRect, 3>> roiTable;
std::map<std::string, std::map<std::string, std::array<int, 3>>> distanceThresholds;
std::map<std::string, bool> savedDisplayFlags;
std::map<std::wstring, std::wstring> toolbarLabels;
std::wstring uiFontFace;
// Stays empty until InitAppConfig writes "<workFolder>/Config_files" into it.
char configFolder[512] = "";

namespace {

// The window leaves room for the frame and the task bar of the desktop.
constexpr int kWindowWidthMargin = 20;
constexpr int kWindowHeightMargin = 80;
// Depth range of the pixel layers.
constexpr double kLayerDepth = 15000;
// Exit status for a work folder path that does not fit configFolder, and for a scan configuration
// that yields no entries.
constexpr int kConfigurationFailureStatus = 1;

// insert keeps any entry already present under a name. The 1280x720 region starts at (320, 180)
// and is 640 x 360, so it ends at (960, 540) and is centred in the frame.
void InsertRoiDefaults() {
  roiTable.insert({"640x480", {{{0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}}}});
  roiTable.insert({"1280x720", {{{320, 180, 640, 360}, {320, 180, 640, 360}, {320, 180, 640, 360}}}});
}

void InsertDistanceThresholds() {
  distanceThresholds.insert(
      {"640x480", {{"small", {11, 20, 26}}, {"medium", {8, 14, 20}}, {"large", {5, 10, 12}}}});
  distanceThresholds.insert(
      {"1280x720", {{"small", {19, 20, 26}}, {"medium", {8, 14, 20}}, {"large", {8, 10, 12}}}});
}

// Init3DscanConfig gets the work folder, device name and resolution name, so resolutionName must
// already be set; an empty map shows the reported problem in a box and then exits.
void ReadScanConfiguration() {
  std::string problem;
  Init3DscanConfig(ScanConfigMap, workFolder, cameraDeviceName.c_str(), resolutionName.c_str(), &problem);
  if (ScanConfigMap.empty()) {
    platform::MessageBox(
        std::string("Please create scan3d_config.txt in device name folder") + "\n" + problem,
        std::string("Error of configurations"), MB_OK);
    TerminateSelf(kConfigurationFailureStatus);
  }
}

}  // namespace

// SizeMode 2 reaches the default and gives "medium".
std::string SizeModeName(int sizeMode) {
  switch (sizeMode) {
    case 0:
      std::cout << "Editor.SizeMode 0 (default) has no scan set-up; starting with small" << std::endl;
      return "small";
    case 1:
      return "small";
    case 3:
      return "large";
    default:
      return "medium";
  }
}

// Modes 0 and 2 both give "1280x720".
std::string ResolutionName(int resolutionMode) { return resolutionMode == 1 ? "640x480" : "1280x720"; }

void SetTextLayer(int width, int height) {
  orthoBoxes["text"] = {0,          static_cast<double>(width), 0, static_cast<double>(height), -kLayerDepth,
                        kLayerDepth};
}

void InitAppConfig() {
  InsertRoiDefaults();
  for (const char* layer : {"default", "axis_object", "text", "image"}) orthoBoxes[layer] = OrthoBox{};

  // snprintf returns the full length it wanted to write. "/Config_files" is 13 characters, so a
  // 499-character work folder needs 512 and ends the process, while 498 fits.
  const int length = std::snprintf(configFolder, sizeof(configFolder), "%s/Config_files", workFolder);
  if (length < 0 || length >= static_cast<int>(sizeof(configFolder))) {
    std::cout << "The work folder's path is too long: " << workFolder << std::endl;
    TerminateSelf(kConfigurationFailureStatus);
  }
  Editor.CheckSurface = Editor.CheckLight = Editor.CheckColor = true;
  // Lives as long as the process: every later save writes its tree.
  static ulvo::XmlParser3D settingsTree;
  settingsParser = &settingsTree;
  LoadEditorSettings();
  // Reads Editor.ResolutionMode, so it must follow LoadEditorSettings and come before
  // ReadScanConfiguration.
  resolutionName = ResolutionName(Editor.ResolutionMode);
  SetWorkingDirectory(workFolder);
  ReadScanConfiguration();
  sizeModeName = SizeModeName(Editor.SizeMode);
  InsertDistanceThresholds();
  savedDisplayFlags["CheckSurface"] = true;

  const platform::Rect desktop = GetDesktopRect();
  // A 1920 x 1080 desktop gives a planned size of 1900 x 1000.
  iWidth = desktop.Width() - kWindowWidthMargin;
  iHeight = desktop.Height() - kWindowHeightMargin;
  PublishWindowSize(iWidth, iHeight);
  SetTextLayer(iWidth, iHeight);

  toolbarLabels = uiTexts->GetToolbarLabels(Editor.LanguageIndex);
  uiFontFace = uiTexts->GetUiFontFace(Editor.LanguageIndex);

  std::fill(CameraTrans, CameraTrans + 3, 0.0f);
  lightVector[0] = 0;
  lightVector[1] = 0;
  lightVector[2] = 1;
  // Copies a 3 x 3 rotation, nine floats, as the start view.
  std::copy(kStartViewRotation, kStartViewRotation + 9, CameraRotate);
  InitLightParameters(&lightParameters);
  ClearMeshHistoryFiles();
}
