// The index page: offline scan, scan, open, and the Language and About
// popups with the two language buttons.
#include <algorithm>

#include "app_config.h"
#include "editor_settings.h"
#include "gl_text.h"
#include "gui_page_maps.h"
#include "gui_resources.h"
#include "input_state.h"
#include "page_button_blocks.h"
#include "startup.h"
#include "tarvel3d.h"
#include "ui_text_table.h"
#include "view_presets.h"

namespace {

bool Clicked(const char* image) { return ReadFlag(indexHover, image) && clickPending; }

// The first steps of the three buttons that leave the page or block it:
// the pressed state, both popups closed, the click consumed.
void PressPageButton(const char* command) {
  WriteButtonState(command, 2);
  Act("CloseLanguageAboutPopups", pageActions.closeLanguageAboutPopups);
  clickPending = false;
}

// The scan device must be closed before the offline scan replaces it: the
// comparison loaders reach the edit page, and its reset this page, with the
// device still open and the scanner thread reading frames from it.
void RunOfflineScanAlone() {
  if (Ask("isCameraReady", pageActions.isCameraReady, false)) Act("StopScanning", pageActions.stopScanning);
  Act("RunOfflineScan", pageActions.runOfflineScan);
}

void TogglePopup(const char* open, const char* other) {
  WriteFlag(indexPopupOpen, open, !ReadFlag(indexPopupOpen, open));
  WriteFlag(indexPopupOpen, other, false);
}

// The language buttons keep the click: while held they act every frame.
void ChooseLanguage(int language, const char* pushedImage, const QuadRect& quad) {
  Editor.LanguageIndex = language;
  Act("SaveEditorSettings", pageActions.saveEditorSettings);
  Act("ApplyGuiLanguage", pageActions.applyGuiLanguage);
  DrawButtonImage(TextureOf(indexTextures, pushedImage), quad, -4995);
}

constexpr QuadRect kEnglishQuad = {406, 194, 504, 96};
constexpr QuadRect kChineseQuad = {567, 194, 665, 96};

void DrawLanguagePopup(int w) {
  DrawButtonImage(TextureOf(indexTextures, "Language_push.png"), {w - 460, 358, w - 344, 242}, -4995);
  DrawButtonImage(TextureOf(indexTextures, "Language_About_Window.png"), {294, 250, 778, 40}, -4995);
  DrawButtonImageWithCursor(TextureOf(indexTextures, "eng_small_button.png"), kEnglishQuad, -4995, "eng", 49);
  DrawButtonImageWithCursor(TextureOf(indexTextures, "chinese_small_button.png"), kChineseQuad, -4995, "ch",
                            49);
}

constexpr int kVersionFontHeight = 48;
constexpr int kVersionFontWeight = 500;
// The version text's letters keep this far inside the popup's card. Its
// pen may come half as close on the left: the leading blank (13 pixels at
// this size) lies before the letters. The pen stands on the baseline, the
// letters rise kVersionAscent above it.
constexpr int kVersionMargin = 24;
constexpr int kVersionAscent = 40;

// The popup's left edge may lie left of the window on a narrow one. The
// version text stands at W/2 - 290, H/1.1764 where that lies inside the
// card (and only there: the card moves by a quarter of the width), else at
// the card's nearest inner edge.
void DrawAboutPopup(int w) {
  DrawButtonImage(TextureOf(indexTextures, "About_PUSH.png"), {w - 281, 358, w - 165, 242}, -4995);
  const int x = (w - 888) / 2;
  const QuadRect card = {x + 536, 250, x + 1020, 40};
  DrawButtonImage(TextureOf(indexTextures, "Language_About_Window.png"), card, -4995);
  SetGlFont(kVersionFontHeight, kVersionFontWeight, uiFontFace);
  const int width = GlTextWidth(deviceContext, uiTexts->versionText);
  const int left = card.x1 + kVersionMargin / 2;
  const int textX = std::max(left, std::min(w - 290, card.x2 - kVersionMargin - width));
  const double top = iHeight - card.y1 + kVersionMargin + kVersionAscent;
  const double bottom = iHeight - card.y2 - kVersionMargin;
  const float textY = static_cast<float>(std::clamp(iHeight / 1.1764, top, std::max(top, bottom)));
  Act("drawText", pageActions.drawText, uiTexts->versionText, kVersionFontHeight, kVersionFontWeight,
      static_cast<float>(textX), textY, -4994.0f);
}

void OpenMeshFile(int w) {
  PressPageButton("input");
  DrawButtonImage(TextureOf(indexTextures, "open_push.png"), {w - 58, 358, w + 58, 242}, -4995);
  // The import starts from the front view.
  SetViewFront(CameraRotate);
  Act("SwapBuffers", pageActions.swapBuffers);
  Act("SetWaitCursor", pageActions.setWaitCursor);
  SendCommand(kImportCommand);
  Act("SetCursorResource", pageActions.setCursorResource, unsigned{IDC_ARROW});
}

}  // namespace

void ProcessIndexPageButtons() {
  const int w = iWidth / 2;
  if (Clicked("OfflineScan.png")) {
    PressPageButton("offlinescan");
    DrawButtonImage(TextureOf(indexTextures, "OfflineScan_push.png"), {w + 331, 389, w + 507, 213}, -4995);
    RunOfflineScanAlone();
  }
  if (Clicked("Scan.png")) {
    PressPageButton("scan");
    DrawButtonImage(fixedTextures.startPushed, {w + 131, 389, w + 307, 213}, -4995);
    currentPage = 2;
    // The pushed look stays on the screen while the device starts.
    Act("SwapBuffers", pageActions.swapBuffers);
    Act("StartScannerThread", pageActions.startScannerThread);
  }
  if (Clicked("Language.png")) {
    clickPending = false;
    TogglePopup("Language.png", "About.png");
  }
  if (Clicked("About.png")) {
    clickPending = false;
    TogglePopup("About.png", "Language.png");
  }
  if (ReadFlag(indexPopupOpen, "Language.png")) DrawLanguagePopup(w);
  if (Clicked("eng_small_button.png")) ChooseLanguage(0, "eng_small_push_button.png", kEnglishQuad);
  if (Clicked("chinese_small_button.png")) ChooseLanguage(1, "chinese_small_push_button.png", kChineseQuad);
  if (ReadFlag(indexPopupOpen, "About.png")) DrawAboutPopup(w);
  if (Clicked("open.png")) OpenMeshFile(w);
}
