// The window procedure's own messages on the real window: size, cursor.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QCursor>
#include <algorithm>
#include <array>

#include "platform/messages.h"
#include "shell/main_wnd_proc.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "support/gui_harness.h"
#include "tarvel3d.h"

namespace {

// Reads the current GL viewport as x, y, width, height, so tests can compare it with the client
// size that the window procedure applied.
std::array<GLint, 4> Viewport() {
  std::array<GLint, 4> viewport{};
  glGetIntegerv(GL_VIEWPORT, viewport.data());
  return viewport;
}

TEST(WindowProcedure, ResizingTheWindowResizesTheView) {
  ASSERT_TRUE(gui_harness::Start());
  QWindow* window = gui_harness::NativeWindow();
  const QSize original = window->size();
  // The new client size must reach the viewport whole, starting at the origin.
  ASSERT_TRUE(gui_harness::ResizeClient(1200, 700));
  EXPECT_EQ(Viewport(), (std::array<GLint, 4>{0, 0, 1200, 700}));
  gui_harness::SaveShot(gui_harness::ReadFrame(), "resized");

  // A size of 0 keeps a 1 x 1 viewport; the light takes the view's light
  // direction.
  const float keptLight[3] = {lightVector[0], lightVector[1], lightVector[2]};
  // Distinct values make it visible that WM_SIZE copies the light direction into
  // lightParameters.position, even for a minimised 0 x 0 client.
  lightVector[0] = 0.25f;
  lightVector[1] = -0.5f;
  lightVector[2] = 2.0f;
  // A minimised window reports a 0 x 0 client; the expectation below shows that the procedure
  // clamps the viewport to 1 x 1 rather than zero.
  platform::SendMessage(mainWindow, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
  EXPECT_EQ(Viewport(), (std::array<GLint, 4>{0, 0, 1, 1}));
  EXPECT_EQ(lightParameters.position[0], 0.25f);
  EXPECT_EQ(lightParameters.position[1], -0.5f);
  EXPECT_EQ(lightParameters.position[2], 2.0f);
  // The kept direction goes back so later tests in the same process see the start-up light.
  std::copy(keptLight, keptLight + 3, lightVector);

  // Restores the original size so the tests that follow start from the window that start-up made.
  ASSERT_TRUE(gui_harness::ResizeClient(original.width(), original.height()));
  EXPECT_EQ(Viewport(), (std::array<GLint, 4>{0, 0, original.width(), original.height()}));
}

TEST(WindowProcedure, CursorsApplyAtOnceAndWmSetCursorRestoresTheLastOne) {
  ASSERT_TRUE(gui_harness::Start());
  QWindow* window = gui_harness::NativeWindow();
  SetCursorResource(IDC_SIZEALL);
  EXPECT_EQ(window->cursor().shape(), Qt::SizeAllCursor);
  SetWaitCursor();
  EXPECT_EQ(window->cursor().shape(), Qt::BusyCursor);
  // This change bypasses the program's cursor functions, so the program's own record still holds
  // the wait cursor.
  window->setCursor(Qt::IBeamCursor);  // someone else changed it
  platform::SendMessage(mainWindow, WM_SETCURSOR, 0, 0);
  EXPECT_EQ(window->cursor().shape(), Qt::BusyCursor);
  SetCursorResource(IDC_ARROW);
  EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
  // currentCursor stores the resource id of the last cursor set through SetCursorResource.
  EXPECT_EQ(currentCursor, static_cast<unsigned>(IDC_ARROW));
}

TEST(WindowProcedure, UnknownMessagesAnswerZeroAndChangeNothing) {
  ASSERT_TRUE(gui_harness::Start());
  // The width is kept so the last check can show that none of these messages ran the size
  // handling.
  const int width = iWidth;
  // An application-defined message, WM_PAINT and WM_ACTIVATE all return 0 here.
  EXPECT_EQ(MainWndProc(mainWindow, WM_USER + 99, 1, 2), 0);
  EXPECT_EQ(MainWndProc(mainWindow, WM_PAINT, 0, 0), 0);
  EXPECT_EQ(MainWndProc(mainWindow, WM_ACTIVATE, WA_ACTIVE, 0), 0);
  EXPECT_EQ(iWidth, width);
}

}  // namespace
