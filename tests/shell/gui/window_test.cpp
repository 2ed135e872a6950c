// The program's window as start-up makes it: title, client size, the
// compatibility context, the grey frame.
#include "platform/window.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "shell/drawing_2d.h"
#include "shell/startup.h"
#include "support/gui_harness.h"
#include "tarvel3d.h"

namespace {

TEST(MainWindow, OpensWithTitleClientSizeAndGreyFrame) {
  ASSERT_TRUE(gui_harness::Start());
  QWindow* window = gui_harness::NativeWindow();
  EXPECT_EQ(window->title().toStdString(), "Tarvel3D v3.0.2.204");
  const QRect desktop = QGuiApplication::primaryScreen()->geometry();
  // Width = the desktop's right edge, height = desktop - 80; without a window
  // manager the maximised window keeps that size.
  EXPECT_EQ(window->width(), desktop.right() + 1);
  EXPECT_EQ(window->height(), desktop.height() - 80);
  EXPECT_EQ(iHeight, desktop.height() - 80);
  EXPECT_EQ(iWidth, window->width()) << "WM_SIZE after show sets the view width";
  // Texts are placed in window pixels: a layer of the planned size (the
  // desktop less a margin) would stretch them away from their pictures.
  const OrthoBox& text = orthoBoxes.at("text");
  EXPECT_EQ(text.right, window->width());
  EXPECT_EQ(text.top, window->height());

  const QImage frame = gui_harness::ReadFrame();
  gui_harness::SaveShot(frame, "first_frame");
  // The user guide's card at the centre, the clear colour around it.
  for (const QPoint at : {QPoint(0, 0), QPoint(frame.width() - 1, frame.height() - 1)}) {
    const QColor pixel = frame.pixelColor(at);
    EXPECT_EQ(pixel.red(), 128);
    EXPECT_EQ(pixel.green(), 128);
    EXPECT_EQ(pixel.blue(), 128);
  }
  EXPECT_NE(frame.pixelColor(frame.width() / 2, frame.height() / 2), QColor(128, 128, 128));
}

TEST(MainWindow, ContextIsCompatibilityWithDepthAndDoubleBuffer) {
  ASSERT_TRUE(gui_harness::Start());
  // The context's error flags may hold what an earlier test's frames left
  // (a minimised window's empty text layer); only this test's calls count.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLint depthBits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  EXPECT_GE(depthBits, 16);
  GLboolean doubleBuffer = GL_FALSE;
  glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffer);
  EXPECT_TRUE(doubleBuffer);
  // Fixed-function state works: the start-up's state is in place (blending
  // is the frames' own: the page quads turn it on).
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
  EXPECT_TRUE(glIsList(fontListBase + 'X' - 32));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(MainWindow, StartViewIsTurnedByOneTrackballStep) {
  ASSERT_TRUE(gui_harness::Start());
  // The start-up's trackball step keeps the matrix a rotation.
  double product[9];
  double transposed[9];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      transposed[3 * c + r] = CameraRotate[3 * r + c];
    }
  }
  MultiplyMatrix33(CameraRotate, transposed, product);
  for (int i = 0; i < 9; ++i) {
    EXPECT_NEAR(product[i], i % 4 == 0 ? 1.0 : 0.0, 1e-9);
  }
}

}  // namespace
