// Words on images. Every label goes through DrawLabel, which checks that it
// fits its box, that Chinese resolves to Noto Sans CJK TC without font
// merging and that no glyph is missing, and logs it for the tests.
#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <string>

class QPainter;

namespace guiart {

enum class Language { kEnglish, kChinese };

// Loads Liberation Sans Bold and Noto Sans CJK TC Bold from their files and
// opens the label log. Throws std::runtime_error when a font cannot be loaded.
void LoadLabelFonts(const std::string& latinFontFile, const std::string& chineseFontFile,
                    const std::string& labelLogPath);

// Draws `text` centred in `box` (image pixels) at `pixelSize`, in the font of
// the text's script. `image` names the image for the log and error messages.
// Throws std::runtime_error when the text does not fit with 2-px margins, when
// the face does not resolve exactly or when a glyph is missing.
void DrawLabel(QPainter& painter, const std::string& image, const QString& text, const QRectF& box,
               int pixelSize, const QColor& colour, Qt::Alignment alignment = Qt::AlignCenter);

}  // namespace guiart
