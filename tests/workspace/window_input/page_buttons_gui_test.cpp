// The page buttons as drawn: the mouse moved onto a button lights it in the
// frame, a press acts within two frames, and the workspace does the rest
// (open a mesh, go home, the edit tools, the history steps).
#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

#include "platform/messages.h"
#include "shell/command_ids.h"
#include "shell/fixed_hover.h"
#include "shell/gui_page_maps.h"
#include "shell/gui_resources.h"
#include "shell/gui_state_thread.h"
#include "shell/input_state.h"
#include "shell/mesh_history.h"
#include "shell/mesh_slots.h"
#include "shell/smooth_slider.h"
#include "shell/startup.h"
#include "support/assimp_command.h"
#include "support/gui_harness.h"
#include "support/mesh_builder.h"
#include "support/mesh_shapes.h"
#include "tarvel3d.h"
#include "tarvel3d/mesh_files.h"
#include "window_input_fixture.h"
#include "workspace/mesh_history_steps.h"
#include "workspace/render_buffer.h"
#include "workspace/workspace_fixture.h"

namespace {

namespace fs = std::filesystem;

// Pixels that differ between a and b in the square of half side r about c.
int DifferingAround(const QImage& a, const QImage& b, QPoint c, int r) {
  int count = 0;
  for (int y = c.y() - r; y <= c.y() + r; ++y) {
    for (int x = c.x() - r; x <= c.x() + r; ++x) {
      if (a.valid(x, y) && a.pixel(x, y) != b.pixel(x, y)) ++count;
    }
  }
  return count;
}

// A ball of radius 200 mm: about 320 pixels across on the edit page.
test_support::MeshData Ball() {
  test_support::MeshData ball = test_support::Icosphere(3);
  for (Point3f& p : ball.vertices) p = {p.x * 200, p.y * 200, p.z * 200};
  return ball;
}

QPoint Centre(const CentreMap& map, const char* key) {
  const Point2i c = ReadCentre(map, key);
  return QPoint(c.x, c.y);
}

class PageButtonsWindow : public WindowInputTest {
 protected:
  void SetUp() override {
    WindowInputTest::SetUp();
    // Away from every button.
    MoveTo(QPoint(kWidth / 2, kHeight / 2));
  }

  // Opens data through the index page's open button: at most two frames
  // from the press to the edit page.
  void Open(const test_support::MeshData& data) {
    const std::string path = folder_.Path("opened.ply");
    ASSERT_TRUE(ExportFile(path.c_str(), test_support::MakeMesh(data).get(), kExportPlyBinaryLittleEndian));
    currentPage = 1;
    gui_harness::SetDialogAnswers({path + " #1"});
    const int passes = Press(Centre(indexPositions, "open.png"), [] { return currentPage == 4; });
    EXPECT_GE(passes, 1);
    EXPECT_LE(passes, 2);
    ASSERT_EQ(MeshNum, 1);
  }
};

TEST_F(PageButtonsWindow, OpenLightsWhenHoveredAndShowsTheMeshWithinTwoFrames) {
  const QPoint open = Centre(indexPositions, "open.png");
  const QImage plain = Shot("01_index");
  MoveTo(open);
  const QImage lit = Shot("02_open_hovered");
  EXPECT_GT(DifferingAround(plain, lit, open, 60), 100) << "the button under the mouse looks the same";
  Open(Ball());
  const QImage edit = Shot("03_edit_page");
  EXPECT_GT(DifferingAround(plain, edit, QPoint(kWidth / 2, kHeight / 2), 100), 5000);
}

// Home asks about the unsaved mesh: Cancel keeps everything, OK empties the
// workspace and shows the index page.
TEST_F(PageButtonsWindow, HomeCancelledKeepsTheMeshConfirmedClearsIt) {
  Open(Ball());
  isMeshSaved = false;
  const QPoint home(120, 35);
  CapturedStdout capture;
  gui_harness::SetDialogAnswers({"IDCANCEL"});
  Press(home, [] { return !clickPending.load(); });
  EXPECT_EQ(currentPage, 4);
  EXPECT_EQ(MeshNum, 1);
  Shot("01_home_cancelled");
  gui_harness::SetDialogAnswers({"IDOK"});
  EXPECT_LE(Press(home, [] { return currentPage == 1; }), 2);
  EXPECT_EQ(MeshNum, 0);
  EXPECT_EQ(pObj[0], nullptr);
  const std::string log = capture.Take();
  EXPECT_NE(log.find("Clear backup files of mesh history "), std::string::npos) << log;
  EXPECT_NE(log.find("IDCANCEL"), std::string::npos) << log;
  Shot("02_home_confirmed");
}

// Split pressed while measuring takes over the tool; pressed again it ends
// it. Measure needs the mesh the edit page shows.
TEST_F(PageButtonsWindow, SplitWhileMeasuringTakesOverAndASecondPressEndsIt) {
  Open(Ball());
  const QPoint split = Centre(editPositions, "split.png");
  const QPoint measure = Centre(editPositions, "measure.png");
  Press(measure, [] { return activeTool == kEditModeMeasure; });
  EXPECT_EQ(editMode, kEditModeMeasure);
  Shot("01_measuring");
  Press(split, [] { return activeTool == kEditModeSplit; });
  EXPECT_EQ(editMode, kEditModeSplit);
  EXPECT_EQ(activeTool, kEditModeSplit);
  Shot("02_split");
  Press(split, [] { return activeTool != kEditModeSplit; });
  EXPECT_NE(editMode, kEditModeSplit);
  EXPECT_EQ(activeTool, -1);
  Shot("03_tool_left");
}

// The previous- and next-step buttons on a history of two cuts: one step
// per press, told apart by the vertex counts.
TEST_F(PageButtonsWindow, StepButtonsMoveOneSnapshotPerPress) {
  Show(Sheet(20, 15, 0));
  const int whole = VertexCount(pObj[0]);
  CutOut({-152, -152, 0}, {-68, -68, 0});
  const int once = VertexCount(pObj[0]);
  CutOut({68, 68, 0}, {152, 152, 0});
  const int twice = VertexCount(pObj[0]);
  ASSERT_GT(whole, once);
  ASSERT_GT(once, twice);
  const QPoint previous = Centre(editPositions, "prev_step.png");
  const QPoint next = Centre(editPositions, "next_step.png");
  struct Step {
    QPoint button;
    int vertices;
    const char* shot;
  };
  for (const Step& step :
       {Step{previous, once, "01_back"}, Step{previous, whole, "02_back"}, Step{next, once, "03_forward"},
        Step{next, twice, "04_forward"}, Step{next, twice, "05_nothing_newer"}}) {
    SCOPED_TRACE(step.shot);
    Press(step.button, [] { return !clickPending.load(); });
    EXPECT_EQ(VertexCount(pObj[0]), step.vertices);
    EXPECT_FALSE(ctrlDown);
    Shot(step.shot);
  }
}

// Fifty clicks on each step button, every press and release queued before
// the window runs a single pass (the frames far slower than the clicks), with
// the layout thread held back so it never sees the mouse on the buttons:
// each click takes exactly one step through fifty snapshots of distinct
// sizes, back to the first and forward to the newest again.
TEST_F(PageButtonsWindow, FiftyQuickClicksOnEachStepButtonWalkFiftySnapshots) {
  constexpr int kSteps = 50;
  Show(Sheet(1, 10, 0));
  // Snapshot k holds a k+1 x k+1 sheet: (k + 2)^2 vertices.
  for (int k = 0; k < kSteps; ++k) {
    const auto sheet = test_support::MakeMesh(Sheet(k + 1, 10, 0));
    RecordMeshHistory(sheet.get());
  }
  ReleaseSlotMesh(0);
  pObj[0] = test_support::MakeMesh(Sheet(kSteps + 1, 10, 0)).release();
  BuildRenderBuffer(pObj[0], &renderBuffers[0]);
  ASSERT_EQ(historyIndex, kSteps);
  const auto clicks = [](QPoint button) {
    HoldGuiStateRounds(true);
    QTest::mouseMove(Window(), button);
    for (int i = 0; i < kSteps; ++i) QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier, button);
    gui_harness::Drain();
    HoldGuiStateRounds(false);
  };
  clicks(Centre(editPositions, "prev_step.png"));
  EXPECT_EQ(historyIndex, 0);
  EXPECT_EQ(VertexCount(pObj[0]), 2 * 2);
  Shot("01_back_fifty");
  MoveTo(QPoint(kWidth / 2, kHeight / 2));
  clicks(Centre(editPositions, "next_step.png"));
  EXPECT_EQ(historyIndex, kSteps);
  EXPECT_EQ(VertexCount(pObj[0]), (kSteps + 2) * (kSteps + 2));
  EXPECT_FALSE(ctrlDown);
  Shot("02_forward_fifty");
}

// The Smooth popup's slider lies over the view: with the popup open (the
// brush chosen) a press on the sheet marks triangles, but a press on the bar
// only moves the knob, marks nothing and writes no history step.
TEST_F(PageButtonsWindow, PressOnTheSliderBarMovesTheKnobWithoutBrushing) {
  Show(Sheet(60, 15, 0));
  const QPoint bar = Centre(editPositions, "scroll_bar.png");
  const auto marked = [] {
    int count = 0;
    for (int t = 0; t < renderBuffers[0].triangleCount; ++t) count += renderBuffers[0].selected[t] != 0;
    return count;
  };
  const auto pressAt = [&](QPoint p, int* marks) {
    MoveTo(p);
    QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, p);
    gui_harness::RunPassesUntil([] { return leftDown; });
    *marks = marked();
    QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, p);
    gui_harness::Drain();
  };
  Press(Centre(editPositions, "smooth.png"), [] { return ReadFlag(editPopupOpen, "smooth.png"); });
  ASSERT_EQ(editMode, kEditModeBrush);
  int marks = 0;
  pressAt(QPoint(kWidth / 2 + 100, kHeight / 2 - 150), &marks);
  EXPECT_GT(marks, 0);
  const int steps = historyCount;
  EXPECT_EQ(steps, 1);
  CapturedStdout capture;
  pressAt(bar + QPoint(40, 0), &marks);
  EXPECT_EQ(marks, 0);
  EXPECT_EQ(historyCount, steps);
  EXPECT_EQ(smoothSlider.knobX, bar.x() + 40);
  EXPECT_NE(capture.Take().find("bar ui event:"), std::string::npos);
  Shot("knob_moved");
}

// The vertex and face lines of an OBJ file that Debian's assimp converted
// path into (-1, -1 when it could not read path). assimp's own "info" check
// refuses the empty "material" element our PLY files declare, its
// conversion reads them.
std::pair<int, int> AssimpCounts(const std::string& path) {
  const std::string obj = path + ".obj";
  const std::string command = "assimp export '" + path + "' '" + obj + "' -fobj >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return {-1, -1};
  std::pair<int, int> counts{0, 0};
  std::ifstream in(obj);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("v ", 0) == 0) ++counts.first;
    if (line.rfind("f ", 0) == 0) ++counts.second;
  }
  return counts;
}

// The save button writes the mesh in the chosen format; another program
// reads it whole, and going home afterwards asks nothing.
TEST_F(PageButtonsWindow, SaveWritesAPlyThatAssimpReadsAndHomeThenAsksNothing) {
  ASSERT_TRUE(test_support::AssimpInstalled());
  Open(Ball());
  isMeshSaved = false;
  const std::string path = folder_.Path("saved.ply");
  gui_harness::SetDialogAnswers({path + " #4", "IDOK", "IDOK"});
  Press(QPoint(220, 35), [&] { return fs::exists(path); });
  Shot("01_saved");
  EXPECT_EQ(AssimpCounts(path), (std::pair<int, int>{642, 1280}));
  EXPECT_TRUE(isMeshSaved);
  CapturedStdout capture;
  EXPECT_LE(Press(QPoint(120, 35), [] { return currentPage == 1; }), 2);
  EXPECT_EQ(capture.Take().find("[dialog] MessageBox"), std::string::npos);
}

}  // namespace
