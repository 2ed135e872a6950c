/*
 * Places and checks every word the tool draws. LoadLabelFonts must run first: it registers both
 * font files, checks that each holds the expected family, and opens the log that DrawLabel writes
 * to. DrawLabel picks the face by script and logs the image, the resolved family, the
 * missing-glyph count and the text. Because the log line is written and flushed before the checks,
 * a label that then throws is still recorded. It throws on the wrong family, on a missing glyph,
 * or on ink outside the box less its margins, and paints only when all three checks pass.
 */
#include "labels.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>
#include <QStringList>
#include <fstream>
#include <stdexcept>

namespace guiart {
namespace {

const QString kLatinFamily = QStringLiteral("Liberation Sans");
const QString kChineseFamily = QStringLiteral("Noto Sans CJK TC");
constexpr double kMargin = 2.0;

std::ofstream labelLog;

void LoadFamily(const std::string& file, const QString& family) {
  const int id = QFontDatabase::addApplicationFont(QString::fromStdString(file));
  if (id < 0) throw std::runtime_error("cannot load font file " + file);
  if (!QFontDatabase::applicationFontFamilies(id).contains(family))
    throw std::runtime_error(file + " holds no " + family.toStdString());
}

bool IsChinese(const QString& text) {
  // A single code unit at or above U+2E80 makes the whole label Chinese, so mixed text uses the
  // Chinese face; full-width punctuation such as 「 and ： counts as well.
  for (const QChar c : text)
    if (c.unicode() >= 0x2E80) return true;
  return false;
}

// Bold face of the text's script; merging off so that a missing glyph shows
// as one instead of coming silently from another face.
QFont LabelFont(const QString& text, int pixelSize) {
  QFont font(IsChinese(text) ? kChineseFamily : kLatinFamily);
  font.setPixelSize(pixelSize);
  font.setWeight(QFont::Bold);
  font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferAntialias));
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

// Baseline offset that centres the ink of a capital (or of an ideograph) on
// y = 0, so that the labels of one class share a baseline whatever their
// letters.
double CentringBaseline(const QFont& font, bool chinese) {
  const QRectF reference = QFontMetricsF(font).tightBoundingRect(chinese ? QStringLiteral("中") : "H");
  // The tight box's top is negative, above the baseline. If the H's ink spans -15..0, the offset
  // is -(-15 + 7.5) = 7.5, so a baseline 7.5 px below the box centre puts the middle of the H on
  // that centre.
  return -(reference.top() + reference.height() / 2);
}

int MissingGlyphs(const QFont& font, const QString& text) {
  int missing = 0;
  for (const quint32 index : QRawFont::fromFont(font).glyphIndexesForString(text))
    if (index == 0) ++missing;
  return missing;
}

}  // namespace

void LoadLabelFonts(const std::string& latinFontFile, const std::string& chineseFontFile,
                    const std::string& labelLogPath) {
  LoadFamily(latinFontFile, kLatinFamily);
  LoadFamily(chineseFontFile, kChineseFamily);
  // Truncating means each run's log holds only that run's labels.
  labelLog.open(labelLogPath, std::ios::trunc);
  if (!labelLog) throw std::runtime_error("cannot write " + labelLogPath);
}

void DrawLabel(QPainter& painter, const std::string& image, const QString& text, const QRectF& box,
               int pixelSize, const QColor& colour, Qt::Alignment alignment) {
  const bool chinese = IsChinese(text);
  const QFont font = LabelFont(text, pixelSize);
  // QFontInfo gives the family actually matched. With merging off, a substituted face shows up
  // here and fails the check below.
  const QString family = QFontInfo(font).family();
  const int missing = MissingGlyphs(font, text);
  labelLog << image << '\t' << family.toStdString() << '\t' << missing << '\t' << text.toStdString() << '\n';
  labelLog.flush();
  if (family != (chinese ? kChineseFamily : kLatinFamily) || missing > 0)
    throw std::runtime_error("label \"" + text.toStdString() + "\" of " + image + " resolves to " +
                             family.toStdString() + " with " + std::to_string(missing) + " missing glyphs");

  const QFontMetricsF metrics(font);
  const QRectF ink = metrics.tightBoundingRect(text);
  const double advance = metrics.horizontalAdvance(text);
  double x = box.center().x() - advance / 2;
  // Left alignment replaces the advance-centred x. Vertically the text is always centred, whatever
  // the alignment.
  if (alignment & Qt::AlignLeft) x = box.left() + kMargin;
  const double baseline = box.center().y() + CentringBaseline(font, chinese);
  const QRectF placed = ink.translated(x, baseline);
  // A step-number box of 36 x 36, for example, leaves 32 x 32 in which the digit's ink must lie.
  const QRectF inner = box.adjusted(kMargin, kMargin, -kMargin, -kMargin);
  if (!inner.contains(placed))
    throw std::runtime_error("label \"" + text.toStdString() + "\" of " + image + " does not fit: ink " +
                             std::to_string(placed.width()) + "x" + std::to_string(placed.height()) +
                             " px in a " + std::to_string(box.width()) + "x" + std::to_string(box.height()) +
                             " px box with 2-px margins");
  // Saving and restoring keeps the label's font and pen from leaking into the caller's later
  // drawing.
  painter.save();
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(QPointF(x, baseline), text);
  painter.restore();
}

}  // namespace guiart
