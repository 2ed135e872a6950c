#include "platform/fonts.h"

#include <GL/gl.h>

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "platform/display.h"

namespace platform {
namespace {

// GDI face names and the installed families that stand in for them.
const std::map<std::wstring, std::string> kFaceMap = {
    {L"Arial", "Liberation Sans"},
    {L"Courier New", "Liberation Mono"},
    {L"Times New Roman", "Liberation Serif"},
    {L"微軟正黑體", "Noto Sans CJK TC"},
};

// The em size GDI's height 0 stands for.
constexpr int kDefaultEmPixels = 12;

QFont MakeFont(const std::string& family, int pixelSize, bool bold) {
  QFont font(QString::fromStdString(family));
  font.setPixelSize(pixelSize);
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  // Glyphs missing from the family must not come from another one: the
  // program expects the face it named.
  font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::NoAntialias));
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

// The em size in pixels for a GDI height: a positive height is the cell
// (ascent + descent), so the em is scaled by the family's em-to-cell ratio.
int EmPixels(const std::string& family, int height, bool bold) {
  if (height < 0) {
    return -height;
  }
  if (height == 0) {
    return kDefaultEmPixels;
  }
  constexpr int kProbeEm = 1000;
  const QFontMetricsF metrics(MakeFont(family, kProbeEm, bold));
  const double cell = metrics.ascent() + metrics.descent();
  return cell > 0 ? std::max(1, static_cast<int>(std::lround(height * kProbeEm / cell))) : height;
}

struct FaceKey {
  std::string family;
  int emPixels;
  bool bold;
  bool operator<(const FaceKey& other) const {
    return std::tie(family, emPixels, bold) < std::tie(other.family, other.emPixels, other.bold);
  }
};

FaceKey KeyOf(const DeviceContext& dc) {
  const FontSpec& spec = dc.SelectedFont();
  const std::string family = MappedFontFamily(spec.face);
  const bool bold = spec.weight >= 600;
  return {family, EmPixels(family, spec.height, bold), bold};
}

// Compiles into the current display list (or executes) the glyph of
// codePoint as a 1-bit bitmap whose origin is the pen position on the
// baseline; the raster position advances by the glyph's advance.
void EmitGlyph(const FaceKey& face, char32_t codePoint) {
  const QFont font = MakeFont(face.family, face.emPixels, face.bold);
  const QFontMetrics metrics(font);
  const QString text = QString::fromUcs4(&codePoint, 1);
  const int advance = metrics.horizontalAdvance(text);
  const QRect bounds = metrics.boundingRect(text);  // relative to the pen on the baseline

  // One pixel of margin against rounding of the bounds.
  const int width = std::max(bounds.width() + 2, 1);
  const int height = std::max(bounds.height() + 2, 1);
  const int penX = 1 - bounds.left();
  const int baseline = 1 - bounds.top();
  QImage image(width, height, QImage::Format_Grayscale8);
  image.fill(0);
  {
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(penX, baseline, text);
  }
  // glBitmap rows run bottom to top, most significant bit first.
  const int rowBytes = (width + 7) / 8;
  std::vector<GLubyte> bits(static_cast<size_t>(rowBytes) * height, 0);
  for (int y = 0; y < height; ++y) {
    const uchar* source = image.constScanLine(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      if (source[x] >= 128) {
        bits[static_cast<size_t>(y) * rowBytes + x / 8] |= static_cast<GLubyte>(0x80 >> (x % 8));
      }
    }
  }
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  glBitmap(width, height, static_cast<GLfloat>(penX), static_cast<GLfloat>(height - baseline),
           static_cast<GLfloat>(advance), 0.0f, bits.data());
  glPopClientAttrib();
}

struct GlyphKey {
  FaceKey face;
  char32_t codePoint;
  bool operator<(const GlyphKey& other) const {
    return std::tie(face, codePoint) < std::tie(other.face, other.codePoint);
  }
};

// Display lists of the glyphs drawn so far (main thread, the one context).
std::map<GlyphKey, GLuint> glyphLists;

GLuint GlyphList(const FaceKey& face, char32_t codePoint) {
  const GlyphKey key{face, codePoint};
  const auto found = glyphLists.find(key);
  if (found != glyphLists.end()) {
    return found->second;
  }
  const GLuint list = glGenLists(1);
  if (list == 0) {
    return 0;
  }
  glNewList(list, GL_COMPILE);
  EmitGlyph(face, codePoint);
  glEndList();
  glyphLists.emplace(key, list);
  return list;
}

}  // namespace

std::string MappedFontFamily(const std::wstring& face) {
  const auto found = kFaceMap.find(face);
  if (found != kFaceMap.end()) {
    return found->second;
  }
  return QString::fromStdWString(face).toStdString();
}

bool UseFontBitmaps(const DeviceContext& dc, char32_t first, int count, unsigned listBase) {
  if (!HasDisplay()) {
    return false;
  }
  const FaceKey face = KeyOf(dc);
  for (int i = 0; i < count; ++i) {
    const GLuint glyph = GlyphList(face, first + static_cast<char32_t>(i));
    glNewList(listBase + static_cast<unsigned>(i), GL_COMPILE);
    glCallList(glyph);
    glEndList();
  }
  return true;
}

void CallGlyph(const DeviceContext& dc, char32_t codePoint) {
  if (!HasDisplay()) {
    return;
  }
  const GLuint list = GlyphList(KeyOf(dc), codePoint);
  if (list != 0) {
    glCallList(list);
  }
}

void ReleaseGlyphCache() {
  for (const auto& [key, list] : glyphLists) {
    glDeleteLists(list, 1);
  }
  glyphLists.clear();
}

}  // namespace platform
