#pragma once

// Fonts the way the drawing code asks for them: a device context holds the
// selected font (GDI's height and weight conventions, a GDI face name), and
// glyphs become glBitmap display lists that advance the raster position.
#include <string>

namespace platform {

struct FontSpec {
  // Negative: the em size in pixels; positive: the cell height (ascent plus
  // descent) in pixels; 0: a 12-pixel em.
  int height = 0;
  // 100..900; 600 and above draws bold, below regular (500 is regular).
  int weight = 400;
  // A face name as the program knows it ("Arial", "微軟正黑體", ...).
  std::wstring face;
};

// The font selected into a device context; the next text drawn uses it.
class DeviceContext {
 public:
  void SelectFont(const FontSpec& font) { font_ = font; }
  const FontSpec& SelectedFont() const { return font_; }

 private:
  FontSpec font_;
};

// The installed family a face name is drawn with: "Arial" Liberation Sans,
// "Courier New" Liberation Mono, "Times New Roman" Liberation Serif,
// "微軟正黑體" Noto Sans CJK TC; any other face as it is. Fonts are never
// merged: a code point the family lacks draws as its missing-glyph box.
std::string MappedFontFamily(const std::wstring& face);

// Compiles display lists listBase + i (i < count), each drawing the glyph of
// code point first + i in dc's font as a 1-bit glBitmap that advances the
// raster position by the glyph's advance. The OpenGL context must be
// current. False when no font can be rasterised (no display).
bool UseFontBitmaps(const DeviceContext& dc, char32_t first, int count, unsigned listBase);

// Draws one code point in dc's font at the current raster position and
// advances it. The glyph's list is built on first use and kept per face,
// size, weight and code point until ReleaseGlyphCache. Not inside glNewList.
void CallGlyph(const DeviceContext& dc, char32_t codePoint);
// The same for a whole text; much faster than one call per code point.
void CallGlyphs(const DeviceContext& dc, const std::u32string& text);

// How far CallGlyphs moves the pen over text in dc's font, in pixels (GDI's
// text extent); 0 without a display.
int TextAdvance(const DeviceContext& dc, const std::u32string& text);

// Deletes the cached glyph lists; called before the context goes.
void ReleaseGlyphCache();

}  // namespace platform
