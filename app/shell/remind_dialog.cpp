/*
 * Draws the remind dialog over the scanning page: a card centred in the window, the texts of
 * language 0 or 1, the confirm button for those two languages, and the checkbox for every
 * language. Quads use y up and texts y down, so one edge value serves as the card's lower edge for
 * quads and its upper edge for texts.
 */
#include "editor_settings.h"
#include "gui_resources.h"
#include "page_drawing.h"
#include "page_quads.h"
#include "page_texts.h"
#include "ui_text_table.h"

namespace {

constexpr int kDepth = -4993;
constexpr int kEnglishHeadingHeight = 38;
constexpr int kChineseHeadingHeight = 40;
constexpr int kNoteHeight = 30;

}  // namespace

void DrawRemindScanDialog() {
  if (currentPage != 3 || !remindDialogShown) return;
  const PageFrame f = CurrentPageFrame();
  // Example: a 1280x720 window and a 600x300 card give halfW 640, left 340 and edge 360 - 150 =
  // 210.
  const int c = remindScanImage.width, r = remindScanImage.height;
  const int left = f.halfW - c / 2;
  // H/2 - r/2: the card's lower edge for quads (y up), its upper edge for
  // texts (y down).
  const int edge = f.halfH - r / 2;
  // Given as left, top, right, bottom in y-up coordinates; the example gives {340, 510, 940, 210}.
  DrawPageQuad(fixedTextures.remindDialog, {left, f.halfH + r / 2, f.halfW + c / 2, edge}, kDepth);

  const int language = Editor.LanguageIndex;
  if (language == 0) {
    DrawPageText("image", kRemindSlowDownText, kEnglishHeadingHeight, left + 15, edge + 60, kDepth);
    DrawPageText("image", kRemindResolutionText, kEnglishHeadingHeight, left + 60, edge + 100, kDepth);
    DrawPageText("image", kRemindRecommendText, kNoteHeight, left + 30, edge + 150, kDepth);
    // f.halfH + r/2 - 22 lies 22 pixels above the card's lower edge in text coordinates.
    DrawPageText("image", kRemindDontRemindText, kNoteHeight, f.halfW - 40, f.halfH + r / 2 - 22, kDepth);
  } else if (language == 1) {
    DrawPageText("image", uiTexts->remindTextsTw.at(L"remind_scan"), kChineseHeadingHeight, left + 20,
                 edge + 80, kDepth);
    DrawPageText("image", kRemindRecommendTextTw, kChineseHeadingHeight, left + 80, edge + 120, kDepth);
    DrawPageText("image", kRemindDontRemindTextTw, kNoteHeight, f.halfW + 50, f.halfH + r / 2 - 22, kDepth);
  }
  // Any other language index draws no texts and no confirm button, but still gets the checkbox
  // below.
  if (language == 0 || language == 1)
    DrawPageQuad(fixedTextures.remindConfirm, {left + 12, edge + 60, left + 118, edge + 10}, kDepth);

  // The image follows remindCheckBox, which the scanning page's tick box toggles.
  const char* box = remindCheckBox->checked ? "checkbox_checked.png" : "checkbox_unchecked.png";
  DrawPageQuad(TextureOf(guideTextures, box),
               {f.halfW + c / 2 - 47, edge + 47, f.halfW + c / 2 - 13, edge + 13}, kDepth);
}
