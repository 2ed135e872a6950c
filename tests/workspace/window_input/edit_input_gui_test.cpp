// Editing slot 0's mesh through the window with the real workspace: the
// split tool and Delete make history steps, the previous-step button and
// Ctrl+Y walk them (told apart by their vertex counts), the brush marks only
// what the drawn view shows, and a drag and a wheel notch change the frame.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/messages.h"
#include "shell/command_ids.h"
#include "shell/input_state.h"
#include "shell/mesh_history.h"
#include "shell/mesh_slots.h"
#include "shell/scan_cells.h"
#include "shell/shell_services.h"
#include "shell/smooth_slider.h"
#include "shell/startup.h"
#include "support/gui_harness.h"
#include "support/mesh_builder.h"
#include "support/mesh_shapes.h"
#include "tarvel3d.h"
#include "window_input_fixture.h"
#include "workspace/render_buffer.h"
#include "workspace/workspace_fixture.h"

namespace {

namespace fs = std::filesystem;
using test_support::MeshData;

class EditInputWindow : public WindowInputTest {
 protected:
  fs::path History() const { return HistoryFolder(); }
};

// Three states by vertex count: 441 (the sheet), then two corner blocks cut.
// Undo twice with the previous-step button's command, then Ctrl+Y (real
// keys) and the next-step button's four messages: the snapshots come back in
// order, the last from last.tgl, and nothing past the newest step.
TEST_F(EditInputWindow, RedoKeysWalkTheSnapshotsByVertexCount) {
  Show(Sheet(20, 15, 0));
  const QImage whole = Shot("01_sheet");
  CutOut({-152, -152, 0}, {-68, -68, 0});
  const int afterFirst = VertexCount(pObj[0]);
  CutOut({68, 68, 0}, {152, 152, 0});
  const int afterSecond = VertexCount(pObj[0]);
  const QImage cut = Shot("02_two_corners_cut");
  ASSERT_EQ(historyCount, 2);
  ASSERT_LT(afterFirst, 441);
  ASSERT_LT(afterSecond, afterFirst);
  EXPECT_GT(DifferingPixels(whole, cut), 2000);
  // Ctrl+Z is no shortcut here.
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(VertexCount(pObj[0]), afterSecond);

  CapturedStdout log;
  for (int expected : {afterFirst, 441}) {
    platform::SendMessage(mainWindow, WM_COMMAND, kCommandPreviousStep, 0);
    EXPECT_EQ(VertexCount(pObj[0]), expected);
  }
  ASSERT_TRUE(fs::exists(History() / "last.tgl"));
  Shot("03_undone");
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(VertexCount(pObj[0]), afterFirst);
  EXPECT_EQ(historyIndex, 1);
  // The next-step button: Ctrl down, Y down, Y up, Ctrl up.
  for (auto [message, key] : {std::pair<UINT, WPARAM>{WM_KEYDOWN, VK_CONTROL},
                              {WM_KEYDOWN, 'Y'},
                              {WM_KEYUP, 'Y'},
                              {WM_KEYUP, VK_CONTROL}}) {
    platform::SendMessage(mainWindow, message, key, 0);
  }
  EXPECT_EQ(VertexCount(pObj[0]), afterSecond);
  EXPECT_EQ(renderBuffers[0].triangleCount,
            static_cast<int>(test_support::Contents(pObj[0]).triangles.size()));
  Key(Qt::Key_Y, Qt::ControlModifier);  // past the newest step
  EXPECT_EQ(VertexCount(pObj[0]), afterSecond);
  EXPECT_EQ(historyIndex, 2);
  EXPECT_FALSE(ctrlDown);
  const std::string out = log.Take();
  EXPECT_NE(out.find("[next_edit_step] index:1\n[next_edit_step] index: last\n"), std::string::npos) << out;
  EXPECT_EQ(DifferingPixels(cut, Shot("04_redone")), 0);
}

// A snapshot that cannot be read: Ctrl+Y keeps the mesh, the index and the
// picture.
TEST_F(EditInputWindow, RedoOfAnUnreadableSnapshotChangesNothing) {
  Show(Sheet(20, 15, 0));
  CutOut({-152, -152, 0}, {-68, -68, 0});
  const int cut = VertexCount(pObj[0]);
  platform::SendMessage(mainWindow, WM_COMMAND, kCommandPreviousStep, 0);
  ASSERT_EQ(VertexCount(pObj[0]), 441);
  const QImage before = Shot("undone");
  test_support::WriteFile(History() / "last.tgl", "not a mesh");
  TriangleMesh* shown = pObj[0];
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(pObj[0], shown);
  EXPECT_EQ(historyIndex, 0);
  EXPECT_EQ(DifferingPixels(before, Shot("after_failed_redo")), 0);
  EXPECT_LT(cut, 441);
}

float Ridges(int ix, int) { return ix % 2 == 0 ? 0.0f : 6.0f; }

// Two sheets, the small ridged one 40 mm in front of the large flat one: a
// brush press in the middle marks triangles of the front sheet only. With
// the knob at 0 the release writes a snapshot and moves nothing; at 15 it
// smooths the marked area only.
TEST_F(EditInputWindow, BrushMarksWhatTheViewShowsAndSmoothsOnlyThere) {
  MeshData front = Sheet(6, 15, 40, &Ridges);
  const MeshData back = Sheet(20, 15, 0);
  const int frontTriangles = static_cast<int>(front.triangles.size());
  const int frontVertices = static_cast<int>(front.vertices.size());
  for (const Index3i& t : back.triangles) {
    front.triangles.push_back({t.a + frontVertices, t.b + frontVertices, t.c + frontVertices});
  }
  front.vertices.insert(front.vertices.end(), back.vertices.begin(), back.vertices.end());
  Show(front);
  platform::SendMessage(mainWindow, WM_COMMAND, kCommandSmoothBrush, 0);
  ASSERT_EQ(editMode, kEditModeBrush);
  const QPoint centre = WindowPoint({7.5f, 7.5f, 40});

  struct Case {
    int knob;
    bool moves;
  };
  for (const Case& c : {Case{0, false}, Case{15, true}}) {
    SCOPED_TRACE(c.knob);
    smoothSlider.knobOffset = c.knob;
    const MeshData before = test_support::Contents(pObj[0]);
    const int steps = historyCount;
    QTest::mouseMove(Window(), centre);
    gui_harness::Drain();
    QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, centre);
    gui_harness::Drain();
    std::vector<int> marked;
    for (int t = 0; t < renderBuffers[0].triangleCount; ++t) {
      if (renderBuffers[0].selected[t] != 0) marked.push_back(t);
    }
    Shot("brushed_knob" + std::to_string(c.knob));
    QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, centre);
    gui_harness::Drain();
    ASSERT_FALSE(marked.empty());
    EXPECT_LT(marked.back(), frontTriangles) << "a hidden triangle of the back sheet was marked";
    EXPECT_EQ(historyCount, steps + 1);
    // Vertices of marked triangles may move; no other may.
    std::vector<bool> mayMove(before.vertices.size(), false);
    for (int t : marked) {
      for (int v : {before.triangles[t].a, before.triangles[t].b, before.triangles[t].c}) mayMove[v] = true;
    }
    const MeshData after = test_support::Contents(pObj[0]);
    int moved = 0;
    for (size_t v = 0; v < before.vertices.size(); ++v) {
      const Point3f& p = before.vertices[v];
      const Point3f& q = after.vertices[v];
      const bool same = p.x == q.x && p.y == q.y && p.z == q.z;
      if (!same) ++moved;
      if (!mayMove[v]) {
        EXPECT_TRUE(same) << "vertex " << v;
      }
    }
    EXPECT_EQ(moved > 0, c.moves) << moved;
  }
}

// A drag of 90 pixels to the right turns the view a quarter about y: the
// sheet seen face on becomes a line. A wheel notch in makes it 1.25 times as
// wide on screen.
TEST_F(EditInputWindow, DragAndWheelChangeWhatIsDrawn) {
  Show(Sheet(20, 15, 0));
  const int savedMeshes = MeshNum;
  MeshNum = 0;
  const QImage empty = Shot("00_no_mesh");
  MeshNum = savedMeshes;
  // The sheet's width on screen, measured in the middle of the window (the
  // toolbar and the axis gizmo lie outside it).
  const auto width = [&](const QImage& frame) {
    int left = frame.width(), right = -1;
    for (int y = 100; y < frame.height() - 100; ++y) {
      for (int x = 200; x < frame.width() - 200; ++x) {
        if (frame.pixel(x, y) == empty.pixel(x, y)) continue;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    return right - left + 1;
  };
  const QImage face = Shot("01_face_on");
  const int faceWidth = width(face);
  EXPECT_GT(faceWidth, 150);

  Wheel(QPoint(kWidth / 2, kHeight / 2), 120);
  const QImage zoomed = Shot("02_wheel_in");
  EXPECT_NEAR(width(zoomed), faceWidth * 1.25, 4);

  Wheel(QPoint(kWidth / 2, kHeight / 2), -120);
  const QPoint from(kWidth / 2, kHeight / 2 + 200);
  Drag(from, from + QPoint(90, 0));
  const QImage turned = Shot("03_dragged_90");
  EXPECT_EQ(editMode, kEditModeAfterDrag);
  EXPECT_LT(width(turned), 4);
  EXPECT_GT(DifferingPixels(face, turned), 10000);
}

// F, keypad 6 and Ctrl+G fill the holes of the mesh; G alone does nothing.
TEST_F(EditInputWindow, KeysFillHolesWithFKeypadSixAndCtrlGButNotGAlone) {
  // A sheet of 10 x 10 squares without the 2 x 2 squares in its middle.
  MeshData holed = Sheet(10, 30, 0);
  std::vector<Index3i> kept;
  for (size_t t = 0; t < holed.triangles.size(); ++t) {
    const int square = static_cast<int>(t / 2), column = square % 10, row = square / 10;
    if (column < 4 || column > 5 || row < 4 || row > 5) kept.push_back(holed.triangles[t]);
  }
  holed.triangles = kept;
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool fills;
  };
  const Case cases[] = {{"F", Qt::Key_F, Qt::NoModifier, true},
                        {"keypad 6", Qt::Key_6, Qt::KeypadModifier, true},
                        {"Ctrl+G", Qt::Key_G, Qt::ControlModifier, true},
                        {"G", Qt::Key_G, Qt::NoModifier, false},
                        {"6", Qt::Key_6, Qt::NoModifier, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(holed);
    const int before = renderBuffers[0].triangleCount;
    const QImage open = Shot(std::string(c.name) + "_before");
    Key(c.key, c.modifiers);
    EXPECT_EQ(renderBuffers[0].triangleCount > before, c.fills) << renderBuffers[0].triangleCount;
    EXPECT_EQ(historyCount, c.fills ? 1 : 0);
    EXPECT_EQ(DifferingPixels(open, Shot(std::string(c.name) + "_after")) > 0, c.fills);
    historyIndex = historyCount = 0;
  }
}

}  // namespace
