/*
 * Drives DrawTexturedQuad, DrawTexturedQuadWithCursor and DrawFilledRect in the live window that
 * GlDrawingTest provides. It reads pixels back to check image orientation, grey modulation, depth
 * ordering, the depth-test state each call leaves behind, and where the cursor markers fall.
 * Textures are built from BGRA texel lists by Texture and deleted at the end of each test. The
 * last test shows that a DrawRecording made before the draws lists each call, with its arguments,
 * in call order.
 */
#include "drawing_2d.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "draw_recording.h"
#include "gl_drawing_fixture.h"

namespace {

using Rgb = std::array<int, 3>;

// Texel colours as BGRA bytes.
constexpr uint8_t kRed[4] = {0, 0, 255, 255};
constexpr uint8_t kGreen[4] = {0, 255, 0, 255};
constexpr uint8_t kBlue[4] = {255, 0, 0, 255};
constexpr uint8_t kYellow[4] = {0, 255, 255, 255};
constexpr uint8_t kWhite[4] = {255, 255, 255, 255};
constexpr uint8_t kBlack[4] = {0, 0, 0, 255};

// The same colours in RGB order, as Pixel returns them: kRed's bytes {0, 0, 255} read back as
// {255, 0, 0}.
const Rgb kRedRgb = {255, 0, 0}, kGreenRgb = {0, 255, 0}, kBlueRgb = {0, 0, 255}, kYellowRgb = {255, 255, 0};

// The texels must number width*height and run row by row, with 4 bytes each appended in order;
// texture stays 0 unless CreateTextureFromPixels writes a name.
GLuint Texture(const std::vector<const uint8_t*>& texels, int width, int height) {
  std::vector<uint8_t> bgra;
  for (const uint8_t* texel : texels) bgra.insert(bgra.end(), texel, texel + 4);
  GLuint texture = 0;
  CreateTextureFromPixels(bgra.data(), &texture, width, height);
  return texture;
}

// Image row 0 is red, green; row 1 blue, yellow.
GLuint FourColourTexture() { return Texture({kRed, kGreen, kBlue, kYellow}, 2, 2); }

class Drawing2d : public GlDrawingTest {};

// Row 0 of the image lies along y2 whatever the corners' order; x1 > x2
// mirrors left and right, y1 > y2 top and bottom.
TEST_F(Drawing2d, TextureRowZeroLiesAlongY2) {
  const GLuint texture = FourColourTexture();
  struct Case {
    QuadRect rect;
    Rgb topLeft, topRight, bottomLeft, bottomRight;
  };
  // Case 2 puts x1 = 140, so image column 0 (red) lands on the right; case 3 puts y2 = 20, so the
  // red/green row lies at the bottom.
  const Case cases[] = {
      {{20, 20, 140, 140}, kRedRgb, kGreenRgb, kBlueRgb, kYellowRgb},
      {{140, 20, 20, 140}, kGreenRgb, kRedRgb, kYellowRgb, kBlueRgb},
      {{20, 140, 140, 20}, kBlueRgb, kYellowRgb, kRedRgb, kGreenRgb},
  };
  int step = 0;
  for (const Case& c : cases) {
    Clear();
    // Grey 255 leaves the texture colours unscaled; depth 0 lies inside PixelBox's -15000..15000.
    DrawTexturedQuad(texture, PixelBox(), c.rect, 255, 0);
    // 10 pixels in from each corner of the square 20..140.
    EXPECT_EQ(Pixel(30, 130), c.topLeft) << step;
    EXPECT_EQ(Pixel(130, 130), c.topRight) << step;
    EXPECT_EQ(Pixel(30, 30), c.bottomLeft) << step;
    EXPECT_EQ(Pixel(130, 30), c.bottomRight) << step;
    // The step number is used before it is incremented, so quad_0..quad_2 match the step printed
    // by a failing check.
    Shot("quad_" + std::to_string(step++));
  }
  glDeleteTextures(1, &texture);
}

TEST_F(Drawing2d, GreyLevelModulatesTheTexture) {
  const GLuint white = Texture({kWhite}, 1, 1);
  // Each grey level scales a white texel's channels to that value; 128 may round by one, hence the
  // tolerance below.
  const std::pair<unsigned char, int> cases[] = {{255, 255}, {128, 128}, {0, 0}};
  for (const auto& [grey, expected] : cases) {
    Clear();
    DrawTexturedQuad(white, PixelBox(), {10, 10, 60, 60}, grey, 0);
    for (int channel : Pixel(35, 35)) EXPECT_NEAR(channel, expected, 1) << int(grey);
  }
  // Only the last case (grey 0, black) is saved.
  Shot("grey_0");
  glDeleteTextures(1, &white);
}

// A larger depth value is nearer: -4994 covers -4995 in either drawing order.
TEST_F(Drawing2d, NearerQuadCoversFartherOne) {
  const GLuint red = Texture({kRed}, 1, 1), blue = Texture({kBlue}, 1, 1);
  Clear();
  // The two pairs are drawn in opposite orders: blue is drawn second on the left and first on the
  // right, yet blue wins both overlaps.
  DrawTexturedQuad(red, PixelBox(), {10, 10, 100, 100}, 255, -4995);
  DrawTexturedQuad(blue, PixelBox(), {50, 50, 150, 150}, 255, -4994);
  DrawTexturedQuad(blue, PixelBox(), {160, 10, 250, 100}, 255, -4994);
  DrawTexturedQuad(red, PixelBox(), {200, 50, 300, 150}, 255, -4995);
  EXPECT_EQ(Pixel(75, 75), kBlueRgb);
  EXPECT_EQ(Pixel(225, 75), kBlueRgb);
  // Points outside the overlaps must stay red, so a quad that simply painted blue everywhere would
  // fail.
  EXPECT_EQ(Pixel(30, 30), kRedRgb);
  EXPECT_EQ(Pixel(280, 130), kRedRgb);
  Shot("depth");
  glDeleteTextures(1, &red);
  glDeleteTextures(1, &blue);
}

// The quad is drawn with the depth test as the previous drawing left it; the
// test is switched on only afterwards.
TEST_F(Drawing2d, TexturedQuadEnablesDepthTestOnlyAfterDrawing) {
  const GLuint red = Texture({kRed}, 1, 1);
  Clear();
  glClearDepth(0);  // a depth test would now reject every fragment
  glClear(GL_DEPTH_BUFFER_BIT);
  glClearDepth(1);
  glDisable(GL_DEPTH_TEST);
  // This draw passes even though the depth buffer holds 0, because the test is off.
  DrawTexturedQuad(red, PixelBox(), {10, 10, 60, 60}, 255, 0);
  EXPECT_EQ(Pixel(35, 35), kRedRgb);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  // Now that the call has switched the test on, this quad is rejected against depth 0 and the
  // clear grey remains.
  DrawTexturedQuad(red, PixelBox(), {80, 10, 130, 60}, 255, 0);
  EXPECT_EQ(Pixel(105, 35), kGreyRgb);
  glDeleteTextures(1, &red);
}

TEST_F(Drawing2d, FilledRectIgnoresAndLeavesDepthTestOff) {
  Clear();
  glClearDepth(0);
  glClear(GL_DEPTH_BUFFER_BIT);
  glClearDepth(1);
  const unsigned char rgb[3] = {10, 200, 30};
  // p0 carries a depth of 100 as its third value; with the depth buffer at 0, the rectangle shows
  // only because the depth test is not applied.
  float p0[3] = {20, 30, 100}, p1[2] = {120, 90};
  DrawFilledRect(PixelBox(), rgb, p0, p1);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(Pixel(70, 60), (Rgb{10, 200, 30}));
  // (21, 31) lies just inside the corner (20, 30); (125, 60) is right of x = 120, and (70, 95) is
  // above y = 90.
  EXPECT_EQ(Pixel(21, 31), (Rgb{10, 200, 30}));
  EXPECT_EQ(Pixel(125, 60), kGreyRgb);
  EXPECT_EQ(Pixel(70, 95), kGreyRgb);
  Shot("filled_rect");
}

// A name without an image would sample as a white box: nothing is drawn,
// the depth test still ends enabled.
TEST_F(Drawing2d, TextureWithoutImageDrawsNothing) {
  GLuint empty = 0;
  glGenTextures(1, &empty);
  // Both a generated name with no image and name 0 are tried.
  for (GLuint texture : {empty, 0u}) {
    Clear();
    // The test is disabled first, so finding it enabled afterwards shows the call switched it on
    // even when it drew nothing.
    glDisable(GL_DEPTH_TEST);
    DrawTexturedQuad(texture, PixelBox(), {10, 10, 100, 100}, 255, 0);
    EXPECT_EQ(Pixel(50, 50), kGreyRgb);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  }
  glDeleteTextures(1, &empty);
}

// Disc and ring sit at the truncated centre of the quad.
TEST_F(Drawing2d, CursorMarkersAtTheQuadCentre) {
  const GLuint black = Texture({kBlack}, 1, 1);
  const QuadRect rect = {100, 60, 221, 181};  // centre (160, 120)
  Clear();
  DrawTexturedQuadWithCursor(black, PixelBox(), rect, 255, 0, 2, 20);
  // Over the black texture the type 2 disc gives roughly (128, 0, 128) at the centre; the same
  // colour 17 pixels out and black at 23 bound its radius of 20.
  const Rgb inside = Pixel(160, 120);
  EXPECT_NEAR(inside[0], 128, 2);
  EXPECT_EQ(inside[1], 0);
  EXPECT_NEAR(inside[2], 128, 2);
  EXPECT_EQ(Pixel(160 + 17, 120), inside);
  EXPECT_EQ(Pixel(160 + 23, 120), (Rgb{0, 0, 0}));
  EXPECT_EQ(Pixel(160, 120 - 23), (Rgb{0, 0, 0}));
  Shot("disc");

  Clear();
  DrawTexturedQuadWithCursor(black, PixelBox(), rect, 255, 0, 1, 20);
  EXPECT_EQ(Pixel(160, 120), (Rgb{0, 0, 0}));
  // The type 1 ring lies 20 pixels out in each direction; the largest blue in a 3x3 neighbourhood
  // allows for a one-pixel line falling beside the exact point.
  for (const auto& [x, y] : {std::pair{180, 120}, {140, 120}, {160, 140}, {160, 100}}) {
    int blue = 0;
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) blue = std::max(blue, Pixel(x + dx, y + dy)[2]);
    }
    EXPECT_NEAR(blue, 128, 2) << x << ", " << y;
  }
  Shot("ring");
  Clear();
  DrawTexturedQuadWithCursor(black, PixelBox(), rect, 255, 0, 3, 20);
  // Type 3 leaves the centre pixel black.
  EXPECT_EQ(Pixel(160, 120), (Rgb{0, 0, 0}));
  glDeleteTextures(1, &black);
}

TEST_F(Drawing2d, RecordingListsWhatWasDrawn) {
  const GLuint red = Texture({kRed}, 1, 1);
  // The recording is created before the three draws, which it lists in call order.
  DrawRecording recording;
  const unsigned char rgb[3] = {1, 2, 3};
  float p0[3] = {4, 5, -6}, p1[2] = {7, 8};
  DrawTexturedQuad(red, PixelBox(), {1, 2, 3, 4}, 200, -4995);
  DrawTexturedQuadWithCursor(red, PixelBox(), {5, 6, 7, 8}, 255, 9, 2, 12.5f);
  DrawFilledRect(PixelBox(), rgb, p0, p1);
  const auto& records = recording.Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].kind, DrawKind::TexturedQuad);
  EXPECT_EQ(records[0].texture, red);
  EXPECT_EQ(records[0].x1, 1);
  EXPECT_EQ(records[0].y2, 4);
  EXPECT_EQ(records[0].depth, -4995);
  // Grey level 200 is recorded as an equal RGB colour.
  EXPECT_EQ(records[0].colour, (std::array<unsigned char, 3>{200, 200, 200}));
  EXPECT_EQ(records[1].cursorType, 2);
  EXPECT_EQ(records[1].cursorRadius, 12.5f);
  EXPECT_EQ(records[2].kind, DrawKind::FilledRect);
  EXPECT_EQ(records[2].x2, 7);
  // The filled rectangle's depth is p0's third value.
  EXPECT_EQ(records[2].depth, -6);
  EXPECT_EQ(records[2].colour, (std::array<unsigned char, 3>{1, 2, 3}));
  glDeleteTextures(1, &red);
}

}  // namespace
