#include "platform/fonts.h"

#include <GL/gl.h>

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <bitset>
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

// The face of dc's font. Resolving a cell height measures the family, so
// the answers are kept (main thread, like all drawing).
FaceKey KeyOf(const DeviceContext& dc) {
  static std::map<std::tuple<std::wstring, int, bool>, FaceKey> resolved;
  const FontSpec& selected = dc.SelectedFont();
  const bool bold = selected.weight >= 600;
  const auto request = std::make_tuple(selected.face, selected.height, bold);
  const auto found = resolved.find(request);
  if (found != resolved.end()) {
    return found->second;
  }
  const std::string family = MappedFontFamily(selected.face);
  const FaceKey key{family, EmPixels(family, selected.height, bold), bold};
  resolved.emplace(request, key);
  return key;
}

// Compiles into the current display list (or executes) the glyph of
// codePoint as a 1-bit bitmap whose origin is the pen position on the
// baseline; the raster position advances by the glyph's advance.
// The pen's advance over one glyph; a control character's boundless answer
// is cut to a few ems.
int GlyphAdvance(const FaceKey& face, const QFontMetrics& metrics, char32_t codePoint) {
  return std::clamp(metrics.horizontalAdvance(QString::fromUcs4(&codePoint, 1)), 0, 4 * face.emPixels);
}

void EmitGlyph(const FaceKey& face, char32_t codePoint) {
  const QFont font = MakeFont(face.family, face.emPixels, face.bold);
  const QFontMetrics metrics(font);
  const QString text = QString::fromUcs4(&codePoint, 1);
  const int advance = GlyphAdvance(face, metrics, codePoint);
  // Relative to the pen on the baseline. Control characters report
  // boundless boxes: a glyph beyond a few ems draws nothing.
  QRect bounds = metrics.boundingRect(text);
  const QRect plausible(-4 * face.emPixels, -4 * face.emPixels, 8 * face.emPixels, 8 * face.emPixels);
  if (bounds.isEmpty() || !plausible.contains(bounds)) {
    bounds = QRect(0, 0, 0, 0);
  }

  // Every glyph of a face spans the face's whole cell vertically (plus a
  // pixel of margin against rounding), so the glyphs of one line share their
  // bottom row and the GL implementation can batch their bitmaps.
  const int top = std::min(-metrics.ascent(), bounds.top()) - 1;
  const int bottom = std::max(metrics.descent(), bounds.bottom() + 1) + 1;
  const int width = std::max(bounds.width() + 2, 1);
  const int height = bottom - top;
  const int penX = 1 - bounds.left();
  const int baseline = -top;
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

// Glyph lists come in pages of 256 code points, one glGenLists block each:
// a line of one page is then drawn with one glCallLists. A glyph's list is
// compiled when the glyph is first drawn (a whole page of ideographs takes
// far too long to rasterise at once).
constexpr char32_t kPageSize = 256;

struct PageKey {
  FaceKey face;
  char32_t page;
  bool operator<(const PageKey& other) const {
    return std::tie(face, page) < std::tie(other.face, other.page);
  }
};

struct GlyphPage {
  GLuint base = 0;                  // list of the page's first code point
  std::bitset<kPageSize> compiled;  // lists holding their glyph
};

// The pages drawn so far (main thread, the one context).
std::map<PageKey, GlyphPage> glyphPages;

// The page of codePoint with its glyph compiled; null when no lists are left.
const GlyphPage* PageWithGlyph(const FaceKey& face, char32_t codePoint) {
  GlyphPage& page = glyphPages[PageKey{face, codePoint / kPageSize}];
  if (page.base == 0) {
    page.base = glGenLists(static_cast<GLsizei>(kPageSize));
    if (page.base == 0) {
      glyphPages.erase(PageKey{face, codePoint / kPageSize});
      return nullptr;
    }
  }
  const char32_t index = codePoint % kPageSize;
  if (!page.compiled[index]) {
    glNewList(page.base + index, GL_COMPILE);
    EmitGlyph(face, codePoint);
    glEndList();
    page.compiled[index] = true;
  }
  return &page;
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
    const char32_t codePoint = first + static_cast<char32_t>(i);
    const GlyphPage* page = PageWithGlyph(face, codePoint);
    glNewList(listBase + static_cast<unsigned>(i), GL_COMPILE);
    if (page != nullptr) {
      glCallList(page->base + codePoint % kPageSize);
    }
    glEndList();
  }
  return true;
}

void CallGlyph(const DeviceContext& dc, char32_t codePoint) { CallGlyphs(dc, std::u32string(1, codePoint)); }

void CallGlyphs(const DeviceContext& dc, const std::u32string& text) {
  if (!HasDisplay() || text.empty()) {
    return;
  }
  const FaceKey face = KeyOf(dc);
  glPushAttrib(GL_LIST_BIT);
  std::vector<GLubyte> run;
  for (size_t start = 0; start < text.size();) {
    const char32_t page = text[start] / kPageSize;
    const GlyphPage* glyphs = nullptr;
    run.clear();
    size_t end = start;
    for (; end < text.size() && text[end] / kPageSize == page; ++end) {
      glyphs = PageWithGlyph(face, text[end]);
      run.push_back(static_cast<GLubyte>(text[end] % kPageSize));
    }
    if (glyphs != nullptr) {
      glListBase(glyphs->base);
      glCallLists(static_cast<GLsizei>(run.size()), GL_UNSIGNED_BYTE, run.data());
    }
    start = end;
  }
  glPopAttrib();
}

int TextAdvance(const DeviceContext& dc, const std::u32string& text) {
  if (!HasDisplay()) {
    return 0;
  }
  const FaceKey face = KeyOf(dc);
  const QFontMetrics metrics(MakeFont(face.family, face.emPixels, face.bold));
  int advance = 0;
  for (const char32_t codePoint : text) {
    advance += GlyphAdvance(face, metrics, codePoint);
  }
  return advance;
}

void ReleaseGlyphCache() {
  for (const auto& [key, page] : glyphPages) {
    glDeleteLists(page.base, static_cast<GLsizei>(kPageSize));
  }
  glyphPages.clear();
}

}  // namespace platform
