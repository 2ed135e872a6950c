/*
 * Implements GlDrawingTest. The GUI harness is started once per suite, then each test makes the
 * main window's context current, restricts drawing to a 320x240 viewport, resets matrices and
 * state, and clears. Pixel and Shot read the back buffer.
 */
#include "gl_drawing_fixture.h"

#include <GL/gl.h>

#include <QImage>

#include "platform/window.h"
#include "support/gui_harness.h"

void GlDrawingTest::SetUpTestSuite() { ASSERT_TRUE(gui_harness::Start()); }

void GlDrawingTest::SetUp() {
  ASSERT_NE(platform::MainWindow(), nullptr);
  ASSERT_TRUE(platform::MainWindow()->MakeCurrent());
  // The tests draw into the window's bottom-left kWidth x kHeight pixels.
  glViewport(0, 0, kWidth, kHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Blending, lighting and dithering are turned off so read-back colours equal the drawn ones, as
  // the exact EXPECT_EQ checks need.
  glDisable(GL_BLEND);
  glDisable(GL_LIGHTING);
  glDisable(GL_DITHER);
  glLineWidth(1);
  Clear();
}

void GlDrawingTest::Clear() {
  // A grey of 0.5 reads back as 128, which is kGreyRgb.
  glClearColor(0.5f, 0.5f, 0.5f, 0.0f);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  // GL_LEQUAL lets a later fragment of equal depth replace an earlier one.
  glDepthFunc(GL_LEQUAL);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

std::array<int, 3> GlDrawingTest::Pixel(int x, int y) {
  unsigned char rgb[3] = {};
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  return {rgb[0], rgb[1], rgb[2]};
}

void GlDrawingTest::Shot(const std::string& step) {
  QImage image(kWidth, kHeight, QImage::Format_RGBA8888);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
  // GL rows start at the bottom and QImage rows at the top, hence the mirroring.
  gui_harness::SaveShot(image.mirrored(), step);
}
