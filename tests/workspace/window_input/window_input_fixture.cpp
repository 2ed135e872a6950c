/*
 * Drives the program's window through Qt test events and lets the harness run the frame loop in
 * passes, so each check sees what the workspace did with the input. SetUpTestSuite installs the
 * page actions and the workspace once per suite and sizes the window. SetUp empties the slots,
 * closes leftover popups and points the config folder at the test's own folder. TearDown releases
 * slot meshes and render buffers before resetting the comparison. Show, CutOut, Sheet and
 * WindowPoint supply meshes and map model points to window pixels.
 */
#include "window_input_fixture.h"

#include <QTest>
#include <QWheelEvent>
#include <cstdio>
#include <filesystem>

#include "platform/messages.h"
#include "platform/window.h"
#include "shell/comparison_state.h"
#include "shell/gui_resources.h"
#include "shell/gui_state_thread.h"
#include "shell/input_state.h"
#include "shell/mesh_history.h"
#include "shell/mesh_slots.h"
#include "shell/page_actions.h"
#include "shell/page_drawing.h"
#include "shell/scan_cells.h"
#include "shell/shell_services.h"
#include "shell/smooth_slider.h"
#include "support/gui_harness.h"
#include "support/mesh_shapes.h"
#include "tarvel3d.h"
#include "workspace/empty_window.h"
#include "workspace/render_buffer.h"
#include "workspace/view_projection.h"
#include "workspace/workspace_install.h"

void WindowInputTest::SetUpTestSuite() {
  ASSERT_TRUE(gui_harness::Start());
  // As the program's start-up and main do: the page buttons' actions, the
  // workspace behind the window procedure.
  InstallPageActions();
  InstallWorkspaceOperations();
  ASSERT_TRUE(gui_harness::ResizeClient(kWidth, kHeight));
}

void WindowInputTest::SetUp() {
  ASSERT_TRUE(platform::MainWindow()->MakeCurrent());
  EmptySlotsWithoutReminders();
  // A popup an earlier test left open would take this test's first press
  // on its button as the one that closes it.
  ResetPopupButtons();
  CloseLanguageAboutPopups();
  editMode = kEditModeNone;
  currentPage = 1;
  // Each test gets its own config folder, so the history written under it starts empty and cannot
  // leak into the next test.
  std::snprintf(configFolder, sizeof(configFolder), "%s", (folder_.Path() / "Config_files").c_str());
  std::filesystem::create_directories(HistoryFolder());
  gui_harness::SetDialogAnswers({});
  // Draining first and then discarding the queued messages means Choose only ever sees messages
  // caused by its own click.
  gui_harness::Drain();
  gui_harness::TakeMessages();
}

void WindowInputTest::TearDown() {
  isScanning = false;
  hasNewMesh = false;
  // The slots first: once the comparison is reset its meshes no longer
  // count as lent.
  for (int k = 0; k < kMeshSlots; ++k) {
    ReleaseSlotMesh(k);
    FreeRenderBuffer(&renderBuffers[k]);
    slotVisible[k] = false;
  }
  comparison.Reset();
  MeshNum = 0;
  comparisonPhase = 0;
  editMode = kEditModeNone;
  activeTool = -1;
  currentPage = 1;
  gui_harness::SetDialogAnswers({});
  gui_harness::Drain();
}

std::string WindowInputTest::HistoryFolder() const {
  return (folder_.Path() / "Config_files" / "tmp").string();
}

void WindowInputTest::Show(const test_support::MeshData& data) {
  currentPage = 4;
  // Any mesh an earlier Show left unconsumed is swapped out in the same atomic step and released
  // here.
  if (TriangleMesh* old = finishedScanMesh.exchange(test_support::MakeMesh(data).release())) {
    ReleaseTriMeshModel(old);
  }
  // The flag goes up only after the mesh is in place; WaitForMeshes then waits for the frame loop
  // to take it, which is when MeshNum is 1 and the flag is down again.
  hasNewMesh = true;
  ASSERT_TRUE(WaitForMeshes(1));
  // Indices 0, 4 and 8 are the diagonal of a row-major 3x3 matrix, so CameraRotate becomes the
  // identity.
  for (int i = 0; i < 9; ++i) CameraRotate[i] = i % 4 == 0 ? 1.0 : 0.0;
}

void WindowInputTest::CutOut(const Point3f& lo, const Point3f& hi) {
  Key(Qt::Key_B, Qt::ControlModifier);
  // The drag below only boxes a region if Ctrl+B put the workspace into split mode, and Delete
  // then removes that region.
  ASSERT_EQ(editMode, kEditModeSplit);
  Drag(WindowPoint(lo), WindowPoint(hi));
  Key(Qt::Key_Delete);
}

test_support::MeshData Sheet(int n, float side, float z, float (*heights)(int, int)) {
  test_support::MeshData grid = test_support::Grid(n, n);
  for (Point3f& p : grid.vertices) {
    const int column = static_cast<int>(p.x), row = static_cast<int>(p.y);
    // This centres the sheet on the origin; with n = 20 and side 15, a vertex at x = 0 lands at (0
    // - 10) * 15 = -150.
    p = {(p.x - n / 2.0f) * side, (p.y - n / 2.0f) * side, z + (heights ? heights(column, row) : 0.0f)};
  }
  return grid;
}

int VertexCount(TriangleMesh* mesh) { return static_cast<int>(test_support::Contents(mesh).vertices.size()); }

QWindow* WindowInputTest::Window() { return gui_harness::NativeWindow(); }

void WindowInputTest::Click(QPoint p) {
  QTest::mouseMove(Window(), p);
  gui_harness::Drain();
  QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, p);
  gui_harness::RunPass();
  QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, p);
  gui_harness::Drain();
}

void WindowInputTest::MoveTo(QPoint p) {
  QTest::mouseMove(Window(), p);
  gui_harness::Drain();
  const std::uint64_t seen = guiStateRounds.load();
  // Two more rounds are awaited because a round already under way when seen was read may still
  // have the old mouse position; the second round is the first one sure to light the button under
  // it.
  ASSERT_TRUE(gui_harness::RunPassesUntil([&] { return guiStateRounds.load() >= seen + 2; }));
}

int WindowInputTest::Press(QPoint p, const std::function<bool()>& acted) {
  MoveTo(p);
  QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, p);
  int passes = 0;
  // The button is held down through every pass until acted holds, and Press returns -1 if that
  // takes more than 60 seconds.
  const bool done = gui_harness::RunPassesUntil(acted, std::chrono::seconds(60), &passes);
  QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, p);
  gui_harness::Drain();
  return done ? passes : -1;
}

void WindowInputTest::Drag(QPoint from, QPoint to) {
  QTest::mouseMove(Window(), from);
  gui_harness::Drain();
  QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, from);
  gui_harness::Drain();
  QTest::mouseMove(Window(), to);
  gui_harness::Drain();
  QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, to);
  gui_harness::Drain();
}

void WindowInputTest::Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(Window(), key, modifiers);
  gui_harness::Drain();
}

void WindowInputTest::Wheel(QPoint p, int delta) {
  QTest::mouseMove(Window(), p);
  gui_harness::Drain();
  const QPointF at(p);
  QWheelEvent notch(at, Window()->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(Window(), &notch);
  gui_harness::Drain();
}

bool WindowInputTest::Choose(unsigned id, const std::vector<std::string>& answers) {
  std::vector<std::string> script{std::to_string(id)};
  script.insert(script.end(), answers.begin(), answers.end());
  gui_harness::SetDialogAnswers(script);
  gui_harness::TakeMessages();
  // The script's first answer is the command id, which the context menu opened by this right click
  // takes as its choice.
  QTest::mouseClick(Window(), Qt::RightButton, Qt::NoModifier, QPoint(40, kHeight / 2));
  bool handled = false;
  gui_harness::RunPassesUntil([&] {
    for (const MSG& msg : gui_harness::TakeMessages()) {
      // The command counts as handled only once a WM_COMMAND whose low word is that id has passed
      // through.
      if (msg.message == WM_COMMAND && LOWORD(msg.wParam) == id) handled = true;
    }
    return handled;
  });
  gui_harness::Drain();
  return handled;
}

bool WindowInputTest::WaitForMeshes(int count) {
  return gui_harness::RunPassesUntil([&] { return MeshNum == count && !hasNewMesh; });
}

QImage WindowInputTest::Shot(const std::string& step) {
  const QImage frame = gui_harness::ReadFrame();
  gui_harness::SaveShot(frame, step);
  return frame;
}

// The loop walks a's size, so b must be at least as large.
int DifferingPixels(const QImage& a, const QImage& b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) ++count;
    }
  }
  return count;
}

QPoint WindowPoint(const Point3f& p) {
  const ScreenPoint s = WindowProjection().Project(p);
  return QPoint(s.x, s.y);
}
