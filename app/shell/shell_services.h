#pragma once

// Functions and cells the start-up sequence and the window procedure call
// that belong to other parts of the shell and the workspace. Declared here
// once so each owner implements them in its own file:
//   configuration (app_config, scan configuration, mesh history files):
//     InitAppConfig, configFolder, Init3DscanConfig and ScanConfigMap (declared
//     by the scan configuration's header), ClearMeshHistoryFiles;
//   text table: UiTextTable and uiTexts (ui_text_table.h);
//   start-up (this folder's startup, viewport, desktop and mesh_slots files):
//     GetDesktopRect, ResizeViewport, InitLightParameters, lightParameters,
//     lightVector, DeleteAllMeshes. The render buffers extend DeleteAllMeshes.
#include "platform/display.h"

// Folder of the configuration files: workFolder + "/Config_files" (set by
// InitAppConfig).
extern char configFolder[512];

// Reads set_edit.xml and the scan configuration, sets the window size
// (iWidth, iHeight), the default view and the tables of the scan pages.
// Called once, after the camera probe and before the window exists. Ends the
// process (status 1, through TerminateSelf) on a configuration error.
void InitAppConfig();

// Removes the undo history's own files from its folder (configFolder +
// "/tmp"; see shell/mesh_history.h) and resets the history counters.
void ClearMeshHistoryFiles();

// The desktop rectangle: the primary screen's geometry.
platform::Rect GetDesktopRect();

// The light of the 3D view: ambient[4], diffuse[4], specular[4],
// position[4], spot direction[3], spot exponent, spot cut-off and the
// constant, linear and quadratic attenuation.
struct LightParameters {
  float ambient[4];
  float diffuse[4];
  float specular[4];
  float position[4];
  float spotDirection[3];
  float spotExponent;
  float spotCutoff;
  float constantAttenuation;
  float linearAttenuation;
  float quadraticAttenuation;
};
extern LightParameters lightParameters;
// Direction of the light of the default view; copied into the light's
// position by ResizeViewport.
extern float lightVector[3];

// Fills the light record with its fixed start values.
void InitLightParameters(LightParameters* light);

// Viewport of width x height pixels (0 counts as 1), identity projection and
// model view; the light's position takes lightVector.
void ResizeViewport(int width, int height);

// Releases the mesh of every filled slot (logging each) and sets MeshNum to
// 0. A slot beyond MeshNum can hold a mesh (a reference loaded alone into
// slot 1 counts as one mesh), and a mesh left there would come back with
// the next one.
void DeleteAllMeshes();
