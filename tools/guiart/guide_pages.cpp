/*
 * Renders the two 800 x 600 user-guide cards. GuidePage fills the card white, takes the page's
 * title and steps in the chosen language from Texts, draws the title with its accent bar, then the
 * page's pictogram scene and its numbered steps at fixed row tops, and finally the page dots.
 * Every word goes through DrawLabel under the image's name, so a label that does not fit or lacks
 * a glyph throws out of GuidePage. Any page other than 1 gets page 2's text and scene.
 */
#include "guide_pages.h"

#include <QPainter>
#include <vector>

#include "canvas.h"
#include "glyphs.h"
#include "indicators.h"
#include "palette.h"

namespace guiart {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kTitlePx = 34;
constexpr int kStepPx = 22;
constexpr int kLineStep = 32;
// Sets the width of each step's text box to kTextRight - left - 50: 280 px for page 1's steps at
// left 400 and 430 px for page 2's at left 250.
constexpr int kTextRight = 730;  // left of the arrow zone at x >= 740

struct Step {
  // The second line is drawn in the muted colour one kLineStep below the first; an empty line is
  // skipped.
  QString lines[2];  // second line may be empty
};

struct PageText {
  QString title;
  std::vector<Step> steps;
};

// Any language other than English gets the Chinese text. The number of steps must match the row
// tops that GuidePage passes for that page: four on page 1, three on page 2.
PageText Texts(int page, Language language) {
  const bool en = language == Language::kEnglish;
  if (page == 1) {
    if (en)
      return {"Getting started",
              {{{"Point the camera at", "the turntable."}},
               {{"Place the object in", "the middle."}},
               {{"Choose the object size", "and the resolution."}},
               {{"Press Scan.", ""}}}};
    return {QStringLiteral("開始使用"),
            {{{QStringLiteral("將相機對準轉盤。"), ""}},
             {{QStringLiteral("把物體放在轉盤中央。"), ""}},
             {{QStringLiteral("選擇物體大小與解析度。"), ""}},
             {{QStringLiteral("按下「掃描」。"), ""}}}};
  }
  if (en)
    return {"Scanning",
            {{{"Turn the object slowly:", "about 40 s per revolution."}},
             {{"Keep the indicator green.", ""}},
             {{"Press Stop, then edit", "and save the model."}}}};
  return {QStringLiteral("掃描"),
          {{{QStringLiteral("緩慢轉動物體："), QStringLiteral("每圈約 40 秒。")}},
           {{QStringLiteral("保持指示燈為綠色。"), ""}},
           {{QStringLiteral("按下「停止」後，"), QStringLiteral("編輯並儲存模型。")}}}};
}

// The whole page is one plain card: the program draws its arrow, leave
// button and checkbox onto the card's own white.
void DrawCardBase(QPainter& painter) {
  painter.fillRect(0, 0, kWidth, kHeight, kCard);
  painter.setRenderHint(QPainter::Antialiasing);
}

void DrawTitle(QPainter& painter, const std::string& name, const QString& title) {
  // The 52-px-high title box ends at y 84, and the accent bar sits just below it at y 88.
  DrawLabel(painter, name, title, QRectF(46, 32, 600, 52), kTitlePx, kInk, Qt::AlignLeft);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kAccent);
  painter.drawRoundedRect(QRectF(48, 88, 44, 4), 2, 2);
}

// Numbered steps at `left`, step i's row starting at rowTops[i].
void DrawSteps(QPainter& painter, const std::string& name, const std::vector<Step>& steps, int left,
               const std::vector<int>& rowTops) {
  for (size_t i = 0; i < steps.size(); ++i) {
    const int y = rowTops[i];
    painter.setPen(Qt::NoPen);
    painter.setBrush(kAccent);
    // The disc, centre (left+18, y+18) and radius 18, fills exactly the 36 x 36 box in which the
    // step number is centred, so the digit is drawn in the card colour inside the disc.
    painter.drawEllipse(QPointF(left + 18, y + 18), 18, 18);
    DrawLabel(painter, name, QString::number(i + 1), QRectF(left, y, 36, 36), kStepPx - 2, kCard);
    for (int line = 0; line < 2; ++line) {
      if (steps[i].lines[line].isEmpty()) continue;
      const QRectF box(left + 50, y + 2 + line * kLineStep, kTextRight - left - 50, kLineStep + 2);
      DrawLabel(painter, name, steps[i].lines[line], box, kStepPx, line ? kMuted : kInk, Qt::AlignLeft);
    }
  }
}

// Two dots at the bottom centre; the current page's dot in the accent colour.
void DrawPageDots(QPainter& painter, int page) {
  painter.setPen(Qt::NoPen);
  for (int i = 1; i <= 2; ++i) {
    painter.setBrush(i == page ? kAccent : kLine);
    // Dot 1 is centred at x 390 and dot 2 at x 410, both at y 566 with radius 5.
    painter.drawEllipse(QPointF(kWidth / 2 + (i == 1 ? -10 : 10), 566), 5, 5);
  }
}

void DrawPageOneScene(QPainter& painter) {
  const QRectF panel(40, 124, 330, 340);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kBackgroundTop);
  painter.drawRoundedRect(panel, 14, 14);
  const GlyphInk ink{kInk, kAccent};
  DrawTurntable(painter, QRectF(150, 240, 180, 180), ink);
  DrawCamera(painter, QRectF(60, 140, 96, 96), ink);
  painter.setPen(QPen(kMuted, 2, Qt::DashLine, Qt::RoundCap));
  // The dashed sight line runs from just below the camera's box (60..156 x 140..236) into the
  // turntable's box (150..330 x 240..420).
  painter.drawLine(QPointF(150, 200), QPointF(220, 262));
}

// Pictograms beside the steps; the left column stays white where the
// program paints its own box (94..222 x 200..300).
void DrawPageTwoScene(QPainter& painter) {
  DrawTurntable(painter, QRectF(100, 104, 92, 92), GlyphInk{kInk, kAccent});
  // The indicator is rendered at 156 x 144 and scaled into the 80 x 74 box beside the second
  // step's row.
  painter.drawImage(QRectF(630, 222, 80, 74), InRangeIndicator(156, 144));
  painter.setPen(Qt::NoPen);
  painter.setBrush(kDanger);
  painter.drawEllipse(QPointF(146, 380), 34, 34);
  // Both inks are the card colour, so the square shows white on the red disc centred at (146,
  // 380), beside the third step.
  DrawStopSquare(painter, QRectF(128, 362, 36, 36), GlyphInk{kCard, kCard});
}

}  // namespace

QImage GuidePage(const std::string& name, int page, Language language) {
  QImage image = NewCanvas(kWidth, kHeight);
  QPainter painter(&image);
  // The card base must come first, because it fills the whole image and would cover anything drawn
  // before it.
  DrawCardBase(painter);
  const PageText text = Texts(page, language);
  DrawTitle(painter, name, text.title);
  if (page == 1) {
    DrawPageOneScene(painter);
    // DrawSteps reads rowTops[i] for each step without checking the size, so this list needs at
    // least one entry per step.
    DrawSteps(painter, name, text.steps, 400, {136, 226, 316, 406});
  } else {
    DrawPageTwoScene(painter);
    DrawSteps(painter, name, text.steps, 250, {128, 238, 348});
  }
  DrawPageDots(painter, page);
  return image;
}

}  // namespace guiart
