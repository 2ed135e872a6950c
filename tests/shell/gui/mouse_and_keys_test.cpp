// Real Qt input on the program's window reaches the view through the window
// procedure: a drag turns the view, Shift makes it pan, a wheel notch over a
// mesh zooms. This program has the shell without the workspace, which draws
// meshes, so the view state is what it checks; the window's pictures of a
// drag and a wheel over a drawn mesh are EditInputWindow's.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "shell/input_state.h"
#include "support/gui_harness.h"
#include "support/mesh_builder.h"
#include "support/mesh_shapes.h"
#include "support/program_state_guard.h"
#include "tarvel3d.h"

namespace {

class MouseAndKeys : public ProgramStateTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gui_harness::Start()); }
  void SetUp() override {
    // A move to where the pointer already is sends nothing, and each test
    // starts with the drag position reset: the pointer comes from elsewhere.
    QTest::mouseMove(window(), QPoint(380, 280));
    gui_harness::Drain();
    QTest::mouseMove(window(), QPoint(400, 300));
    gui_harness::Drain();
    gui_harness::TakeMessages();
    for (int i = 0; i < 9; ++i) CameraRotate[i] = (i % 4 == 0) ? 1.0 : 0.0;
  }
  QWindow* window() { return gui_harness::NativeWindow(); }
};

TEST_F(MouseAndKeys, ADragOfNinetyPixelsTurnsTheViewAboutY) {
  QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
  gui_harness::Drain();
  for (int x = 410; x <= 490; x += 10) {
    QTest::mouseMove(window(), QPoint(x, 300));
    gui_harness::RunPass();
  }
  QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, QPoint(490, 300));
  gui_harness::Drain();
  double expected[9];
  GetRotMatrix(expected, 0.0, 1.0, 0.0, 90.0);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(CameraRotate[i], expected[i], 1e-9) << i;
  EXPECT_EQ(editMode, kEditModeAfterDrag);
  EXPECT_FALSE(clickPending.load());
}

TEST_F(MouseAndKeys, WithShiftHeldTheDragDoesNotTurn) {
  QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  QCoreApplication::sendEvent(window(), &shiftDown);
  gui_harness::Drain();
  EXPECT_TRUE(panMode);
  QTest::mousePress(window(), Qt::LeftButton, Qt::ShiftModifier, QPoint(400, 300));
  gui_harness::Drain();
  QTest::mouseMove(window(), QPoint(450, 320));
  gui_harness::Drain();
  QTest::mouseRelease(window(), Qt::LeftButton, Qt::ShiftModifier, QPoint(450, 320));
  QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
  QCoreApplication::sendEvent(window(), &shiftUp);
  gui_harness::Drain();
  for (int i = 0; i < 9; ++i) EXPECT_EQ(CameraRotate[i], (i % 4 == 0) ? 1.0 : 0.0) << i;
  EXPECT_FALSE(panMode);
  EXPECT_EQ(editMode, kEditModeNone);
}

TEST_F(MouseAndKeys, AWheelNotchOverAMeshZoomsIn) {
  const auto mesh = test_support::MakeMesh(test_support::Grid(4, 4));
  pObj[0] = mesh.get();
  MeshNum = 1;
  ScaleObj = 1.0;
  const QPointF at(400, 300);
  QWheelEvent notch(at, window()->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(window(), &notch);
  gui_harness::Drain();
  EXPECT_DOUBLE_EQ(ScaleObj, 1.0 / 0.8);
  EXPECT_EQ(aftersel_mousex, 400);
  EXPECT_EQ(aftersel_mousey, 300);
  MeshNum = 0;
  pObj[0] = nullptr;
}

}  // namespace
