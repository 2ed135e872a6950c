// The GUI's visual inventory, built once at start-up: the two image packs,
// a texture per image, the page maps (gui_page_maps.h), the fixed textures of
// the pages without maps, the checkboxes, the Smooth slider and the first
// page. Main thread only, with the OpenGL context current.
#pragma once

#include <GL/gl.h>

#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "drawing_2d.h"
#include "gui_page_maps.h"
#include "gui_resource_pack.h"
#include "smooth_slider.h"

// Textures of images that no page map holds. Named by their image; arrays of
// three are normal, hover, pushed.
struct FixedTextures {
  GLuint scanBackground = 0;                          // picture 160
  GLuint editBackground = 0;                          // picture 170
  GLuint remindDialog = 0;                            // "remind_scan.png"
  GLuint remindConfirm = 0, remindConfirmPushed = 0;  // made by ApplyGuiLanguage
  GLuint home = 0, homeHover = 0;             // "back_index_button.png", "back_index_hover_button.png"
  std::array<GLuint, 3> near{}, far{};        // "near1.png".."near3.png", "far1.png".."far3.png"
  GLuint objectMissing = 0, normalForce = 0;  // "miss_force.png", "normal_force.png"
  GLuint start = 0, startPushed = 0;          // "start.png", then "Scan.png" by language
  GLuint stop = 0, stopPushed = 0;
  GLuint retry = 0, retryPushed = 0;
  GLuint smallSizePushed = 0;
  std::array<GLuint, 3> mediumSize{}, largeSize{}, resolution1280{}, resolution640{}, save{};
};

// 4-channel B,G,R,A copy of the English "remind_scan.png", rows as stored in
// the pack (bottom row first); its size lays out the remind dialog.
struct RemindScanImage {
  int width = 0, height = 0;
  PixelBuffer bgra;
};

// Process-wide state made here (main thread).
extern GuiImagePack imagePackEn, imagePackTw;
extern FixedTextures fixedTextures;
extern std::vector<GLuint> nearWarningTextures, farWarningTextures;
extern RemindScanImage remindScanImage;
extern CheckBoxState* guideCheckBox;
extern CheckBoxState* remindCheckBox;
extern int warningCycleCounter;
// The language (0, 1) whose images the language-dependent slots hold; -1
// after InitGuiResources, whose slots hold English images without the
// remind dialog's buttons. Written by InitGuiResources and ApplyGuiLanguage.
extern int languageImagesShown;
extern bool remindCheckLatch;
// The page shown (0 user guide, 1 index, 2 scan set-up, 3 scanning, 4 edit),
// the user guide's sub-page (0, 1) and whether the remind dialog is up: the
// main thread writes them (start-up, the page buttons, the workspace's
// commands), the layout thread reads them every round.
extern std::atomic<int> currentPage;
extern std::atomic<int> guideSubPage;
extern std::atomic<bool> remindDialogShown;

// Builds everything above from the packs in workFolder, the compiled-in
// pictures and the Editor settings. Once, at start-up, before the layout
// thread starts; ApplyGuiLanguage runs right after it. Returns empty, or,
// when resource_en.bin is missing, no regular file, damaged or holds no
// image (no page could be drawn), its path and what is wrong with it; then
// nothing after the English pack is built. A damaged resource_tw.bin only
// leaves its images missing.
std::string InitGuiResources();

// A texture of a pack image, or 0 (no texture, so nothing is drawn) for an
// empty entry, a missing image.
GLuint MakePackTexture(const GuiImageEntry& image);
// Replaces the texture in *slot by one of image, releasing the old one.
void ReplacePackTexture(GLuint* slot, const GuiImageEntry& image);
