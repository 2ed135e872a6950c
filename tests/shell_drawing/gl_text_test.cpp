#include "gl_text.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "draw_recording.h"
#include "gl_drawing_fixture.h"
#include "startup.h"

namespace {

// Where pixels of one colour lie in the frame, origin bottom left.
struct Extent {
  int count = 0;
  int minX = GlDrawingTest::kWidth, maxX = -1, minY = GlDrawingTest::kHeight, maxY = -1;
  int below = 0;  // pixels under the given baseline
};

class GlText : public GlDrawingTest {
 protected:
  static Extent Find(const std::array<int, 3>& colour, int baseline) {
    std::vector<unsigned char> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    Extent extent;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
        if (p[0] != colour[0] || p[1] != colour[1] || p[2] != colour[2]) continue;
        ++extent.count;
        extent.minX = std::min(extent.minX, x);
        extent.maxX = std::max(extent.maxX, x);
        extent.minY = std::min(extent.minY, y);
        extent.maxY = std::max(extent.maxY, y);
        if (y < baseline) ++extent.below;
      }
    }
    return extent;
  }
};

constexpr unsigned char kWhite[3] = {255, 255, 255};
constexpr int kEm = 24;

// Positions count from the top of the window; the pen starts one blank to
// the right of pos and the glyphs stand on the baseline at pos.y. The
// colour set before the call must not tint the text.
TEST_F(GlText, TextStandsOnTheBaselineFromTheTop) {
  struct Case {
    const wchar_t* face;
    const wchar_t* text;
    int maxDescent;  // CJK ideographs reach a little below the baseline
  };
  const Case cases[] = {{L"Arial", L"Measure", 1}, {L"微軟正黑體", L"量測", kEm / 5}};
  int step = 0;
  for (const Case& c : cases) {
    Clear();
    glClearDepth(0);  // the text ignores depth
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1);
    glColor3ub(0, 255, 0);
    SetGlFont(-kEm, 500, c.face);
    float pos[3] = {50, 100, 0};
    DrawGlText(deviceContext, PixelBox(), c.text, kWhite, pos);
    Shot("text_" + std::to_string(step++));
    const int baseline = kHeight - 100;
    const Extent white = Find({255, 255, 255}, baseline - c.maxDescent);
    ASSERT_GT(white.count, 40);
    EXPECT_GT(white.minX, 50 + 2);  // the leading blank
    EXPECT_LT(white.maxX, 50 + 8 * kEm);
    EXPECT_EQ(white.below, 0);
    EXPECT_GE(white.maxY, baseline + kEm / 2);
    EXPECT_LE(white.maxY, baseline + kEm);
    EXPECT_EQ(Find({0, 255, 0}, 0).count, 0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  }
}

// Both ideographs are drawn side by side, each about one em wide.
TEST_F(GlText, ChineseFaceDrawsEveryIdeograph) {
  Clear();
  SetGlFont(-kEm, 700, L"微軟正黑體");
  float pos[3] = {20, 60, 0};
  DrawGlText(deviceContext, PixelBox(), L"量測", kWhite, pos);
  const Extent all = Find({255, 255, 255}, 0);
  ASSERT_GT(all.count, 0);
  EXPECT_GE(all.maxX - all.minX, 2 * kEm - 6);
  EXPECT_LE(all.maxX - all.minX, 2 * kEm + 2);
  Shot("bold");
}

TEST_F(GlText, RecordingKeepsTheTextWithoutTheBlank) {
  DrawRecording recording;
  SetGlFont(-12, 500, L"Arial");
  const unsigned char rgb[3] = {9, 8, 7};
  float pos[3] = {3, 4, 5};
  DrawGlText(deviceContext, PixelBox(), L"mm", rgb, pos);
  ASSERT_EQ(recording.Records().size(), 1u);
  const DrawRecord& record = recording.Records()[0];
  EXPECT_EQ(record.kind, DrawKind::Text);
  EXPECT_EQ(record.text, L"mm");
  EXPECT_EQ(record.x1, 3);
  EXPECT_EQ(record.y1, 4);
  EXPECT_EQ(record.depth, 5);
  EXPECT_EQ(record.colour, (std::array<unsigned char, 3>{9, 8, 7}));
}

}  // namespace
