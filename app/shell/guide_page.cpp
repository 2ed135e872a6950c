#include "app_config.h"
#include "editor_settings.h"
#include "gl_text.h"
#include "gui_resources.h"
#include "page_drawing.h"
#include "page_quads.h"
#include "startup.h"
#include "ui_text_table.h"

namespace {

constexpr int kPictureDepth = -5000;
constexpr int kButtonDepth = -4995;
constexpr int kLabelHeight = 20;
constexpr int kLabelWeight = 500;
// The don't-remind label ends this many pixels left of its checkbox; its
// baseline lies this far under the box's middle, so the letters stand
// centred on the box's line.
constexpr int kLabelGap = 8;
constexpr int kLabelBaselineBelowMiddle = 6;

// The label beside the checkbox: the card has no room right of the box for
// the English text, so it stands on the box's left.
void DrawDontRemindLabel(const PageFrame& f, const QuadRect& box, const std::wstring& label) {
  SetGlFont(kLabelHeight, kLabelWeight, uiFontFace);
  const int x = box.x1 - kLabelGap - GlTextWidth(deviceContext, label);
  const int y = f.H - (box.y1 + box.y2) / 2 + kLabelBaselineBelowMiddle;
  DrawPageText("text", label, kLabelHeight, static_cast<float>(x), static_cast<float>(y), kButtonDepth);
}

void DrawSecondSubPage(const PageFrame& f) {
  DrawPageQuad(TextureOf(guideTextures, "user_guide_page2.png"),
               {f.halfW - 400, f.halfH + 300, f.halfW + 400, f.halfH - 300}, kPictureDepth);
  DrawPageQuad(TextureOf(guideTextures, "userguide_page2_prevpage.png"),
               {f.halfW + 348, f.halfH + 19, f.halfW + 382, f.halfH - 19}, kButtonDepth);
  // The picture leaves this box for the code to paint white.
  const unsigned char white[3] = {255, 255, 255};
  float corner[3] = {static_cast<float>(f.halfW - 306), static_cast<float>(f.halfH + 100),
                     static_cast<float>(kButtonDepth)};
  float opposite[2] = {static_cast<float>(f.halfW - 178), static_cast<float>(f.halfH)};
  DrawFilledRect(orthoBoxes.at("image"), white, corner, opposite);

  const QuadRect box = {f.halfW + 235, f.halfH - 265, f.halfW + 269, f.halfH - 299};
  const int language = Editor.LanguageIndex;
  if (language == 0 || language == 1) {
    DrawPageQuad(TextureOf(guideTextures, "user_guide_next_page_text.png"),
                 {f.halfW + 239, f.halfH - 214, f.halfW + 345, f.halfH - 264}, kButtonDepth);
    const auto& texts = language == 0 ? uiTexts->remindTextsEn : uiTexts->remindTextsTw;
    DrawDontRemindLabel(f, box, texts.at(L"don't_remind_me"));
  }

  if (!guideCheckBox->checked) {
    DrawPageQuad(TextureOf(guideTextures, "checkbox_unchecked.png"), box, kButtonDepth);
    return;
  }
  DrawPageQuad(TextureOf(guideTextures, "checkbox_checked.png"), box, kButtonDepth);
  const unsigned char blue[3] = {0, 0, 255};
  float tick[3] = {static_cast<float>(f.halfW + 242), static_cast<float>(f.halfH - 272),
                   static_cast<float>(kButtonDepth)};
  float tickEnd[2] = {static_cast<float>(f.halfW + 262), static_cast<float>(f.halfH - 292)};
  DrawFilledRect(orthoBoxes.at("image"), blue, tick, tickEnd);
}

}  // namespace

void DrawUserGuidePage() {
  if (currentPage != 0) return;
  const PageFrame f = CurrentPageFrame();
  if (guideSubPage == 0) {
    DrawPageQuad(TextureOf(guideTextures, "user_guide_page1.png"),
                 {f.halfW - 400, f.halfH + 300, f.halfW + 400, f.halfH - 300}, kPictureDepth);
    DrawPageQuad(TextureOf(guideTextures, "userguide_page1_nextpage.png"),
                 {f.halfW + 348, f.halfH + 19, f.halfW + 382, f.halfH - 19}, kButtonDepth);
  }
  // Read again: a sub-page switch between the two reads draws both.
  if (guideSubPage == 1) DrawSecondSubPage(f);
}
