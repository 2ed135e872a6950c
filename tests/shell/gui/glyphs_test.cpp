// Glyphs drawn with the bitmap lists: the mapped faces are the installed
// ones, and text lands above the baseline from the raster position on.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>

#include "platform/fonts.h"
#include "platform/window.h"
#include "support/gui_harness.h"

namespace {

TEST(FontMap, GdiFacesResolveToInstalledFamiliesWithoutSubstitution) {
  ASSERT_TRUE(gui_harness::Start());
  struct Case {
    std::wstring face;
    std::string family;
  };
  for (const Case& c : std::vector<Case>{{L"Arial", "Liberation Sans"},
                                         {L"Courier New", "Liberation Mono"},
                                         {L"Times New Roman", "Liberation Serif"},
                                         {L"微軟正黑體", "Noto Sans CJK TC"}}) {
    // Each GDI face name must map to the family in the pair.
    const std::string mapped = platform::MappedFontFamily(c.face);
    EXPECT_EQ(mapped, c.family);
    // fontconfig must have the family itself, not a stand-in for it.
    const QFontInfo info(QFont(QString::fromStdString(mapped)));
    // QFontInfo reports the family fontconfig actually resolved, so a substituted font would fail
    // here.
    EXPECT_EQ(info.family().toStdString(), c.family);
  }
}

struct InkBox {
  // The extremes start past any real pixel so that the first ink pixel sets all four. With no ink
  // they stay as they are, which is why callers check pixels first.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int pixels = 0;
};

// The box of the white pixels of frame (top-left origin).
InkBox Ink(const QImage& frame) {
  InkBox box;
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      // Text is drawn white on the cleared buffer, so a red channel above 200 is counted as ink.
      if (qRed(frame.pixel(x, y)) > 200) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
        ++box.pixels;
      }
    }
  }
  return box;
}

// Draws text at pen position (x, baseline) of a y-down window projection,
// one call per code point or one call for the text, and returns the raster
// position's x after it.
float DrawAt(const platform::DeviceContext& dc, const std::u32string& text, int x, int baseline,
             bool wholeText = false) {
  const platform::Rect client = platform::MainWindow()->ClientRect();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glMatrixMode(GL_PROJECTION);
  // The projection is pushed here and popped at the end, so the caller's projection survives each
  // draw.
  glPushMatrix();
  glLoadIdentity();
  // Bottom = height and top = 0 make y grow downward, so a baseline of 300 lies 300 pixels below
  // the window's top.
  glOrtho(0, client.Width(), client.Height(), 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor3ub(255, 255, 255);
  // The raster position is the pen. Each glyph bitmap advances it, and this is what the returned x
  // measures.
  glRasterPos2i(x, baseline);
  if (wholeText) {
    platform::CallGlyphs(dc, text);
  } else {
    for (char32_t c : text) {
      platform::CallGlyph(dc, c);
    }
  }
  GLfloat raster[4];
  // Reads the pen position after the glyphs, in window coordinates.
  glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  // Only depth testing is restored; lighting and texturing stay off.
  glEnable(GL_DEPTH_TEST);
  return raster[0];
}

QImage ReadBack() {
  const platform::Rect client = platform::MainWindow()->ClientRect();
  QImage image(client.Width(), client.Height(), QImage::Format_RGBA8888);
  // The pixels are read before SwapBuffers, while the drawn frame is still in the buffer being
  // read.
  glReadPixels(0, 0, client.Width(), client.Height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
  platform::MainWindow()->SwapBuffers();
  // glReadPixels returns rows bottom-up, and mirrored() flips them so row 0 is the top row, as Ink
  // expects.
  return image.mirrored();
}

TEST(Glyphs, TextDrawsAboveTheBaselineFromThePenPosition) {
  ASSERT_TRUE(gui_harness::Start());
  struct Case {
    std::string step;
    std::wstring face;
    std::u32string text;
    int height;
  };
  // Negative and positive heights are both tried; em is the absolute value in either case.
  const std::vector<Case> cases = {
      {"measure_arial", L"Arial", U"Measure", -32},
      {"measure_chinese", L"微軟正黑體", U"量測", -32},
      {"cell_height_arial", L"Arial", U"Measure", 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    platform::DeviceContext dc;
    dc.SelectFont({c.height, 500, c.face});
    const int x = 200;
    const int baseline = 300;
    const float end = DrawAt(dc, c.text, x, baseline);
    const QImage frame = ReadBack();
    gui_harness::SaveShot(frame, c.step);
    const InkBox ink = Ink(frame);
    ASSERT_GT(ink.pixels, 50);
    const int em = c.height < 0 ? -c.height : c.height;
    EXPECT_GE(ink.left, x - 2);
    EXPECT_GT(end, static_cast<float>(ink.right) - 2) << "the pen advanced past the ink";
    // The pen may advance at most 1.2 em per code point. For "Measure" at 32 that is 200 + 32 * 7
    // * 1.2 = 468.8.
    EXPECT_LT(end, static_cast<float>(x + em * static_cast<int>(c.text.size()) * 1.2));
    // For em 32 and a baseline of 300: the top must be at least 266 and below 284, and the bottom
    // at most 310.
    EXPECT_GE(ink.top, baseline - em - 2);
    EXPECT_LE(ink.bottom, baseline + em / 3) << "at most descenders below the baseline";
    EXPECT_LT(ink.top, baseline - em / 2) << "capitals and ideographs reach well above the baseline";
  }
}

TEST(Glyphs, AWholeTextDrawsTheSamePixelsAsItsCodePoints) {
  ASSERT_TRUE(gui_harness::Start());
  platform::DeviceContext dc;
  dc.SelectFont({-24, 500, L"微軟正黑體"});
  // Code points of several blocks, a blank and a control character.
  const std::u32string text = U"Tarvel 3D 量測 v3.0\t平滑 12.5 mm";
  const float byCodePoint = DrawAt(dc, text, 100, 200);
  const QImage one = ReadBack();
  const float whole = DrawAt(dc, text, 100, 200, true);
  const QImage all = ReadBack();
  gui_harness::SaveShot(all, "whole_text");
  // Drawing code point by code point and drawing the whole text must leave the pen at the same x
  // and produce identical pixels.
  EXPECT_EQ(byCodePoint, whole);
  EXPECT_TRUE(one == all);
  EXPECT_GT(Ink(all).pixels, 200);
}

TEST(Glyphs, ChineseGlyphsAreRealNotMissingBoxes) {
  ASSERT_TRUE(gui_harness::Start());
  platform::DeviceContext dc;
  dc.SelectFont({-40, 500, L"微軟正黑體"});
  DrawAt(dc, U"量", 100, 200);
  const InkBox first = Ink(ReadBack());
  DrawAt(dc, U"測", 100, 200);
  const InkBox second = Ink(ReadBack());
  // A missing-glyph box would look the same for both.
  EXPECT_NE(first.pixels, second.pixels);
  EXPECT_GT(first.pixels, 100);
}

TEST(Glyphs, BoldIsHeavierThanRegular) {
  ASSERT_TRUE(gui_harness::Start());
  platform::DeviceContext regular;
  regular.SelectFont({-32, 500, L"Arial"});
  DrawAt(regular, U"Measure", 100, 200);
  const InkBox thin = Ink(ReadBack());
  platform::DeviceContext bold;
  bold.SelectFont({-32, 700, L"Arial"});
  DrawAt(bold, U"Measure", 100, 200);
  const InkBox thick = Ink(ReadBack());
  // Bold needs at least 10 percent more ink, using integer arithmetic: thin.pixels * 11 / 10.
  EXPECT_GT(thick.pixels, thin.pixels * 11 / 10);
}

}  // namespace
