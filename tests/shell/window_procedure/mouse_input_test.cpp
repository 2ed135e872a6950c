// The mouse on the window: view drags, the smoothing brush and its
// smoothing, the split and measure drags, the anchor pick, the comparison
// menu. The workspace is a recorder; the view and the smoothing are the real
// libtarvel3d.
#include "shell/mouse_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "shell/brush_smoothing.h"
#include "shell/comparison_state.h"
#include "shell/editor_settings.h"
#include "shell/gui_page_maps.h"
#include "shell/gui_resources.h"
#include "shell/smooth_slider.h"
#include "shell/startup.h"
#include "shell/workspace_operations.h"
#include "support/allocation_failure.h"
#include "support/mesh_shapes.h"
#include "support/program_state_guard.h"
#include "tarvel3d.h"
#include "workspace_recorder.h"

namespace {

using Calls = std::vector<std::string>;

// Compares two 3 x 3 matrices element by element within 1e-9, and names the matrix and the element
// index on each mismatch so a failure shows which entry drifted.
void ExpectRotation(const double actual[9], const double expected[9], const char* what) {
  for (int i = 0; i < 9; ++i) {
    EXPECT_NEAR(actual[i], expected[i], 1e-9) << what << " element " << i;
  }
}

// Row-major 3 x 3: indices 0, 4 and 8 are the diagonal, the only ones where i % 4 is 0, so those
// get 1 and the other six get 0.
void SetIdentity(double m[9]) {
  for (int i = 0; i < 9; ++i) m[i] = (i % 4 == 0) ? 1.0 : 0.0;
}

// A press sets the pending click, the left button, the mouse position and the drag origin, and
// starts a view drag; the release after the page buttons' frame clears the click and the latch and
// ends the drag.
TEST(Mouse, PressSetsTheClickTheDragOriginAndTheMousePosition) {
  WorkspaceRecorder recorder;
  Press(320, 240);
  EXPECT_TRUE(clickPending.load());
  EXPECT_TRUE(leftDown);
  EXPECT_EQ(mousePosition.load().x, 320.0f);
  EXPECT_EQ(mousePosition.load().y, 240.0f);
  EXPECT_EQ(dragStart.x, 320);
  EXPECT_EQ(dragStart.y, 240);
  EXPECT_EQ(editMode, kEditModeViewDrag);
  FinishPressFrame();  // the page buttons' frame after the press
  // Set by hand so the release can be seen clearing it.
  remindCheckLatch = true;
  // One pixel off the press point still counts as a release: the point is stored as given and the
  // mode moves on to after-drag.
  Release(321, 240);
  EXPECT_FALSE(clickPending.load());
  EXPECT_FALSE(leftDown);
  EXPECT_FALSE(remindCheckLatch);
  EXPECT_EQ(releasePoint.x, 321);
  EXPECT_EQ(editMode, kEditModeAfterDrag);
}

// A release before any frame of the page buttons saw the press ends the drag
// at once but leaves the click (and the remind box's latch) to that frame.
TEST(Mouse, AClickReleasedBeforeItsFrameEndsWithThatFrame) {
  WorkspaceRecorder recorder;
  Press(320, 240);
  remindCheckLatch = true;
  Release(320, 240);
  EXPECT_FALSE(leftDown);
  EXPECT_EQ(editMode, kEditModeAfterDrag);
  EXPECT_TRUE(clickPending.load());
  EXPECT_TRUE(remindCheckLatch);
  FinishPressFrame();
  EXPECT_FALSE(clickPending.load());
  EXPECT_FALSE(remindCheckLatch);
  // A frame with no press held changes nothing; the next press must then survive its own frame
  // until its release clears it.
  FinishPressFrame();
  Press(10, 20);
  FinishPressFrame();
  EXPECT_TRUE(clickPending.load()) << "a held press stays pending after its frame";
  Release(10, 20);
  EXPECT_FALSE(clickPending.load());
}

// One move of 90 pixels and ninety moves of 1 pixel must give the same 90-degree turn about Y from
// identity, so the turns of the single moves have to add up with no loss.
TEST(ViewDrag, NinetyPixelsRightTurnByNinetyDegreesAboutY) {
  double expected[9];
  GetRotMatrix(expected, 0.0, 1.0, 0.0, 90.0);
  for (int steps : {1, 90}) {
    WorkspaceRecorder recorder;
    ViewStateGuard guard;
    SetIdentity(CameraRotate);
    Press(100, 200);
    // Integer steps: with steps 1, x goes straight to 190; with steps 90, x goes 101, 102, ...
    // 190.
    for (int i = 1; i <= steps; ++i) MoveTo(100 + 90 * i / steps, 200);
    EXPECT_EQ(editMode, kEditModeViewDrag);
    Release(190, 200);
    ExpectRotation(CameraRotate, expected, steps == 1 ? "one move" : "90 moves");
    EXPECT_EQ(editMode, kEditModeAfterDrag);
    // A view drag changes only CameraRotate and makes no workspace call.
    EXPECT_TRUE(recorder.Take().empty());
  }
}

// With Shift or Up held, each move pans by its offset from the last mouse position and leaves the
// rotation alone: (50,60) to (53,56) is 3 -4, the repeat is 0 0, and (53,56) to (40,70) is -13 14.
TEST(ViewDrag, ShiftOrUpPansInsteadOfTurning) {
  for (WPARAM key : {WPARAM{VK_SHIFT}, WPARAM{VK_UP}}) {
    WorkspaceRecorder recorder;
    ViewStateGuard guard;
    SetIdentity(CameraRotate);
    double identity[9];
    SetIdentity(identity);
    KeyDown(key);
    Press(50, 60);
    MoveTo(53, 56);
    MoveTo(53, 56);  // no motion: a pan of nothing
    MoveTo(40, 70);
    Release(40, 70);
    ExpectRotation(CameraRotate, identity, "pan mode");
    EXPECT_EQ(recorder.Take(), (Calls{"panView 3 -4", "panView 0 0", "panView -13 14"})) << key;
    // Released for both keys, since the test expects pan mode to end only with Shift's key-up,
    // even when Up started it.
    KeyUp(VK_SHIFT);
    EXPECT_EQ(editMode, kEditModeNone);
    EXPECT_FALSE(panMode);
  }
}

// Without a press, moves only update mousePosition and dragPosition; the rotation stays identity.
TEST(ViewDrag, MovesWithoutAPressOnlyFollowTheMouse) {
  WorkspaceRecorder recorder;
  ViewStateGuard guard;
  SetIdentity(CameraRotate);
  MoveTo(10, 10);
  MoveTo(80, 30);
  double identity[9];
  SetIdentity(identity);
  ExpectRotation(CameraRotate, identity, "no drag");
  EXPECT_EQ(mousePosition.load().x, 80.0f);
  EXPECT_EQ(dragPosition.y, 30.0f);
}

// A 4 x 2 grid: 16 triangles, 15 vertices; the fake brush marks triangle x.
class Brush : public ProgramStateTest {
 protected:
  // Registers the slider bar as not hovered, gives one unmarked byte to each of the 16 triangles,
  // chooses the brush, and sets the knob to 0 so a release runs no smoothing passes.
  void SetUp() override {
    editHover.Add(kSliderBar);
    WriteFlag(editHover, kSliderBar, false);
    recorder_.selection.assign(16, 0);
    editMode = kEditModeBrush;
    smoothSlider.knobOffset = 0;
  }
  // Clears the hover flag so that no later test starts with the slider bar hovered.
  void TearDown() override { WriteFlag(editHover, kSliderBar, false); }

  // Indices of the triangles whose selection byte is nonzero, in ascending order.
  std::vector<int> Selected() const {
    std::vector<int> selected;
    for (size_t t = 0; t < recorder_.selection.size(); ++t) {
      if (recorder_.selection[t] != 0) selected.push_back(static_cast<int>(t));
    }
    return selected;
  }

  const std::string kSliderBar = "scroll_bar.png";
  WorkspaceRecorder recorder_;
  SlotZeroMesh slot_{test_support::Grid(4, 2)};
};

// Plain press: marks 1 and 2 are cleared and only 5 is marked; Ctrl keeps 1 and 5 and adds 7; Alt
// unmarks 5 and sends 0 where the adding presses send 1.
TEST_F(Brush, CtrlAddsAltRemovesAPlainPressStartsAnew) {
  Editor.PenSize = 12;
  recorder_.selection[1] = recorder_.selection[2] = 1;
  Press(5, 0);
  EXPECT_EQ(Selected(), (std::vector<int>{5})) << "a plain press clears the earlier marks";
  EXPECT_EQ(recorder_.Take(), (Calls{"brushSelect 5 0 12 front 1 pick"}));
  // Dropping the button by hand ends the press without a Release, so no stroke end or smoothing
  // runs between the parts.
  leftDown = false;

  recorder_.selection[1] = 1;
  KeyDown(VK_CONTROL);
  Press(7, 0);
  EXPECT_EQ(Selected(), (std::vector<int>{1, 5, 7})) << "Ctrl adds";
  KeyUp(VK_CONTROL);
  leftDown = false;

  KeyDown(VK_MENU);
  Press(5, 0);
  EXPECT_EQ(Selected(), (std::vector<int>{1, 7})) << "Alt removes";
  EXPECT_EQ(recorder_.Take(), (Calls{"brushSelect 7 0 12 front 1 pick", "brushSelect 5 0 12 front 0 pick"}));
  EXPECT_EQ(editMode, kEditModeBrush) << "a brush press is no view drag";
}

// Each move brushes at the previous mouse position: press at 1 brushes 1, the move to 4 brushes at
// 1 again, the move to 6 brushes at 4, so triangle 6 stays unmarked.
TEST_F(Brush, ADragBrushesWhereTheMouseWasBefore) {
  Editor.PenSize = 10;
  Press(1, 0);
  MoveTo(4, 0);
  MoveTo(6, 0);
  EXPECT_EQ(recorder_.Take(), (Calls{"brushSelect 1 0 10 front 1 pick", "brushSelect 1 0 10 front 1 pick",
                                     "brushSelect 4 0 10 front 1 pick"}));
  EXPECT_EQ(Selected(), (std::vector<int>{1, 4}));
}

TEST_F(Brush, APressOrDragOnTheSliderBarNeitherBrushesNorSmooths) {
  // A knob of 100 would mean 10 passes, so unchanged depths show that the hovered slider bar, and
  // not a zero knob, stops the smoothing.
  smoothSlider.knobOffset = 100;
  const test_support::MeshData before = test_support::Contents(slot_.get());
  WriteFlag(editHover, kSliderBar, true);
  Press(3, 0);
  MoveTo(6, 0);
  MoveTo(9, 0);
  Release(9, 0);
  EXPECT_TRUE(recorder_.Take().empty());
  EXPECT_TRUE(Selected().empty());
  const test_support::MeshData after = test_support::Contents(slot_.get());
  ASSERT_EQ(after.vertices.size(), before.vertices.size());
  for (size_t v = 0; v < after.vertices.size(); ++v) {
    EXPECT_EQ(after.vertices[v].z, before.vertices[v].z) << v;
  }
}

TEST_F(Brush, NothingHappensWithoutMeshes) {
  // With no meshes, press, move and release make no call and leave the brush chosen.
  MeshNum = 0;
  Press(3, 0);
  MoveTo(4, 0);
  Release(4, 0);
  EXPECT_TRUE(recorder_.Take().empty());
  EXPECT_EQ(editMode, kEditModeBrush);
}

TEST_F(Brush, AnEmptiedSlotZeroIsLeftAlone) {
  // A failed step back leaves slot 0 empty while other slots still count.
  pObj[0] = nullptr;
  // Knob 30 would smooth; only the press's brushSelect is recorded, and neither the release nor
  // the wheel notch touches the emptied slot.
  smoothSlider.knobOffset = 30;
  Press(3, 0);
  Release(3, 0);
  WheelNotch(+1);
  EXPECT_EQ(recorder_.Take(), (Calls{"brushSelect 3 0 " + std::to_string(Editor.PenSize) + " front 1 pick"}));
}

// The cases match a tenth of the knob rounded up: 1 to 10 give one pass, 11 to 15 give two, 100
// gives ten; negative values give none.
TEST(BrushSmoothing, PassCountFollowsTheKnob) {
  EXPECT_EQ(SmoothingPasses(0), 0);
  EXPECT_EQ(SmoothingPasses(1), 1);
  EXPECT_EQ(SmoothingPasses(10), 1);
  EXPECT_EQ(SmoothingPasses(11), 2);
  EXPECT_EQ(SmoothingPasses(15), 2);
  EXPECT_EQ(SmoothingPasses(100), 10);
  EXPECT_EQ(SmoothingPasses(-5), 0);
}

// A bumpy 6 x 6 grid; the brush marks the middle triangles.
test_support::MeshData BumpyGrid() {
  test_support::MeshData grid = test_support::Grid(6, 6);
  for (size_t v = 0; v < grid.vertices.size(); ++v) {
    // A fixed pattern of depths from 0 to 1.2 in steps of 0.1, so averaging has something to move.
    grid.vertices[v].z = static_cast<float>((v * 7919) % 13) * 0.1f;
  }
  return grid;
}

TEST(BrushSmoothing, TheReleaseSmoothsOnlyTheBrushedArea) {
  // Eight triangles of the 72 in the 6 x 6 grid, two rows of four.
  const std::vector<int> brushed = {26, 27, 28, 29, 38, 39, 40, 41};
  // Knobs 0, 10 and 15 give 0, 1 and 2 passes.
  for (int knob : {0, 10, 15}) {
    WorkspaceRecorder recorder;
    SlotZeroMesh slot(BumpyGrid());
    recorder.selection.assign(72, 0);
    editHover.Add("scroll_bar.png");
    editMode = kEditModeBrush;
    smoothSlider.knobOffset = knob;

    // The reference: the library's averaging, passes by hand, same mask.
    const test_support::MeshData original = test_support::Contents(slot.get());
    const auto reference = test_support::MakeMesh(original);
    // Every corner vertex of a brushed triangle is marked; averaging may move only these.
    std::vector<char> mask(original.vertices.size(), 0);
    for (int t : brushed) {
      mask[original.triangles[t].a] = mask[original.triangles[t].b] = mask[original.triangles[t].c] = 1;
    }
    for (int pass = 0; pass < SmoothingPasses(knob); ++pass) {
      float shift = 0.0f;
      ASSERT_TRUE(KZE_AverageMesh(reference.get(), &shift, mask.data()));
    }

    // Ctrl keeps each move's marks added to the earlier ones; moving to each index marks exactly
    // the brushed triangles.
    KeyDown(VK_CONTROL);
    Press(brushed[0], 0);
    for (int t : brushed) MoveTo(t, 0);
    Release(brushed.back(), 0);
    KeyUp(VK_CONTROL);

    // The brush calls are dropped so that only the release's snapshot and rebuild are compared.
    Calls calls = recorder.Take();
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [](const std::string& call) { return call.rfind("brushSelect", 0) == 0; }),
                calls.end());
    // The snapshot is expected even at knob 0; the display is rebuilt only when a pass ran.
    Calls expected = {"recordMeshHistory slot0"};
    if (knob > 0) expected.push_back("rebuildSlotDisplay 0");
    EXPECT_EQ(calls, expected) << "knob " << knob;
    EXPECT_TRUE(std::all_of(recorder.selection.begin(), recorder.selection.end(), [](auto b) {
      return b == 0;
    })) << "the marks are cleared";

    const test_support::MeshData after = test_support::Contents(slot.get());
    const test_support::MeshData expectedMesh = test_support::Contents(reference.get());
    int moved = 0;
    for (size_t v = 0; v < after.vertices.size(); ++v) {
      const bool changed = after.vertices[v].z != original.vertices[v].z ||
                           after.vertices[v].x != original.vertices[v].x ||
                           after.vertices[v].y != original.vertices[v].y;
      moved += changed ? 1 : 0;
      if (!mask[v]) {
        EXPECT_FALSE(changed) << "knob " << knob << ": vertex " << v << " lies outside the brush";
      }
      // Depths must equal the hand-run reference exactly, not just nearly.
      EXPECT_EQ(after.vertices[v].z, expectedMesh.vertices[v].z) << "knob " << knob << ", vertex " << v;
    }
    // Some vertex must move when a pass runs, and none may move when none runs.
    EXPECT_EQ(moved > 0, knob > 0) << "knob " << knob;
  }
}

// The brush as the Smooth popup leaves it, the knob at knobOffset, and one
// unmarked selection byte per triangle of slot 0.
void ChooseBrush(WorkspaceRecorder& recorder, int triangles, int knobOffset) {
  recorder.selection.assign(triangles, 0);
  editHover.Add("scroll_bar.png");
  editMode = kEditModeBrush;
  smoothSlider.knobOffset = knobOffset;
}

// Press and release at 500,500 mark nothing, so the expected calls hold only the press's
// brushSelect, with no snapshot and no rebuild.
TEST(BrushSmoothing, AStrokeThatMarkedNothingWritesNoSnapshot) {
  WorkspaceRecorder recorder;
  SlotZeroMesh slot(test_support::Grid(2, 2));
  ChooseBrush(recorder, 8, 50);
  Press(500, 500);  // the fake brush hits nothing there
  Release(500, 500);
  EXPECT_EQ(recorder.Take(),
            (Calls{"brushSelect 500 500 " + std::to_string(Editor.PenSize) + " front 1 pick"}));
}

// Records the text of every message box.
class BoxRecorder : public platform::DialogService {
 public:
  explicit BoxRecorder(std::vector<std::string>* texts) : texts_(texts) {}
  // Keeps each box's text and answers OK; the file dialogs return an empty path and the popup menu
  // returns 0.
  int MessageBox(const std::string& text, const std::string&, UINT) override {
    texts_->push_back(text);
    return IDOK;
  }
  std::string OpenFile(platform::FileDialogRequest&) override { return {}; }
  std::string SaveFile(platform::FileDialogRequest&) override { return {}; }
  unsigned PopupMenu(const std::vector<platform::MenuItem>&) override { return 0; }

 private:
  std::vector<std::string>* texts_;
};

// A stroke whose smoothing finds no memory for its work stops with the
// program still running: the mesh as it was, the marks cleared, and a box
// that says why. Without memory for the area's mask nothing is recorded;
// without memory for a pass the snapshot before it stays.
TEST(BrushSmoothing, AStrokeWithoutMemoryToSmoothKeepsTheMeshAndSaysWhy) {
  // A 300 x 300 grid has 301 x 301 = 90,601 vertices and 180,000 triangles; a 64 KiB limit
  // (65,536) refuses the 90,601-byte mask, while 256 KiB (262,144) allows the mask but refuses a
  // pass's 720,000 bytes.
  const struct {
    const char* name;
    std::size_t refusedBytes;
    Calls calls;
  } cases[] = {
      // 90,601 vertices and 180,000 triangles: the mask takes a byte per
      // vertex, a pass four per triangle.
      {"no memory for the mask", 64 * 1024, {}},
      {"no memory for a pass", 256 * 1024, {"recordMeshHistory slot0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WorkspaceRecorder recorder;
    SlotZeroMesh slot(test_support::Grid(300, 300));
    // One selection byte per triangle; knob 50 asks for five passes.
    ChooseBrush(recorder, 180000, 50);
    std::vector<std::string> boxes;
    platform::InstallDialogService(std::make_unique<BoxRecorder>(&boxes));
    const test_support::MeshData before = test_support::Contents(slot.get());
    KeyDown(VK_CONTROL);
    Press(1, 0);
    MoveTo(2, 0);
    // The stroke must have marked something, or the release would never reach the smoothing under
    // test.
    ASSERT_NE(std::count(recorder.selection.begin(), recorder.selection.end(), 1), 0);
    {
      // The refusal is limited to this block, so the press, the moves and the checks allocate
      // normally.
      ThrowOnLargeAllocations refuse(c.refusedBytes);
      Release(2, 0);
    }
    KeyUp(VK_CONTROL);
    // Removing the service keeps later message boxes from writing into this test's local vector.
    platform::InstallDialogService(nullptr);

    Calls calls = recorder.Take();
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [](const std::string& call) { return call.rfind("brushSelect", 0) == 0; }),
                calls.end());
    EXPECT_EQ(calls, c.calls);
    const test_support::MeshData after = test_support::Contents(slot.get());
    ASSERT_EQ(after.vertices.size(), before.vertices.size());
    EXPECT_TRUE(std::equal(
        after.vertices.begin(), after.vertices.end(), before.vertices.begin(),
        [](const Point3f& a, const Point3f& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }));
    EXPECT_TRUE(
        std::all_of(recorder.selection.begin(), recorder.selection.end(), [](auto b) { return b == 0; }));
    // Exactly one box: the failure is reported once.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("not enough memory"), std::string::npos) << boxes[0];
  }
}

// A brush step that finds no memory (for the depths under the brush, a
// vertex's triangles) marks less than the stroke covered: the program goes
// on, and the release smooths nothing and says why.
TEST(BrushSmoothing, AStrokeStepWithoutMemoryKeepsTheMeshAndSaysWhy) {
  WorkspaceRecorder recorder;
  SlotZeroMesh slot(BumpyGrid());
  ChooseBrush(recorder, 72, 50);
  std::vector<std::string> boxes;
  platform::InstallDialogService(std::make_unique<BoxRecorder>(&boxes));
  const test_support::MeshData before = test_support::Contents(slot.get());
  Press(26, 0);
  // The real brush operation is kept so it can be put back after the two moves that throw.
  const auto brushSelect = workspaceOperations.brushSelect;
  workspaceOperations.brushSelect = [](int, int, double, int*, int*, bool, unsigned char) -> bool {
    throw std::bad_alloc();
  };
  MoveTo(27, 0);
  MoveTo(28, 0);
  // Restored before the release, so the only failures are in the moves.
  workspaceOperations.brushSelect = brushSelect;
  Release(28, 0);
  platform::InstallDialogService(nullptr);

  Calls calls = recorder.Take();
  calls.erase(std::remove_if(calls.begin(), calls.end(),
                             [](const std::string& call) { return call.rfind("brushSelect", 0) == 0; }),
              calls.end());
  EXPECT_TRUE(calls.empty()) << "no snapshot, no smoothing";
  const test_support::MeshData after = test_support::Contents(slot.get());
  ASSERT_EQ(after.vertices.size(), before.vertices.size());
  EXPECT_TRUE(
      std::equal(after.vertices.begin(), after.vertices.end(), before.vertices.begin(),
                 [](const Point3f& a, const Point3f& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }));
  EXPECT_TRUE(
      std::all_of(recorder.selection.begin(), recorder.selection.end(), [](auto b) { return b == 0; }));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("not enough memory"), std::string::npos) << boxes[0];
}

// Press sets both drag points, moves update only the end, and the release sends the rectangle from
// the press point to the release point; without Ctrl the earlier mark on triangle 0 goes, with
// Ctrl it stays, and triangles 9 and 12 come from the rectangle.
TEST(Split, ADragSelectsTheRectangleAndCtrlKeepsTheEarlierSelection) {
  for (bool ctrl : {false, true}) {
    WorkspaceRecorder recorder;
    SlotZeroMesh slot(test_support::Grid(4, 2));
    recorder.selection.assign(16, 0);
    recorder.selection[0] = 1;
    editMode = kEditModeSplit;
    if (ctrl) KeyDown(VK_CONTROL);
    Press(9, 20);
    EXPECT_EQ(dragStart.x, 9);
    EXPECT_EQ(dragEnd.y, 20);
    MoveTo(11, 40);
    EXPECT_EQ(dragEnd.x, 11);
    EXPECT_EQ(dragEnd.y, 40);
    Release(12, 45);
    EXPECT_EQ(dragEnd.x, 12);
    EXPECT_EQ(dragEnd.y, 45);
    EXPECT_EQ(recorder.Take(), (Calls{"selectTrianglesInRect 9 20 12 45"}));
    EXPECT_EQ(recorder.selection[0], ctrl ? 1 : 0);
    EXPECT_EQ(recorder.selection[9] + recorder.selection[12], 2);
    EXPECT_EQ(editMode, kEditModeSplit);
  }
}

// With no meshes a split drag makes no call; in measure mode the press resets the cursor to the
// arrow, moves follow the mouse, and after the release the line's end stays put.
TEST(Split, MeasureDragFollowsTheMouseAndSplitNeedsAMesh) {
  WorkspaceRecorder recorder;
  ViewStateGuard guard;
  MeshNum = 0;
  editMode = kEditModeSplit;
  Press(30, 30);
  Release(60, 60);
  EXPECT_TRUE(recorder.Take().empty()) << "no rectangle without meshes";

  SlotZeroMesh slot(test_support::Grid(1, 1));
  editMode = kEditModeMeasure;
  SetCursorResource(IDC_SIZEALL);
  Press(100, 120);
  EXPECT_EQ(currentCursor, static_cast<unsigned>(IDC_ARROW));
  MoveTo(130, 150);
  EXPECT_EQ(dragStart.x, 100);
  EXPECT_EQ(dragEnd.x, 130);
  EXPECT_EQ(dragEnd.y, 150);
  Release(130, 150);
  MoveTo(200, 200);
  EXPECT_EQ(dragEnd.x, 130) << "the line stays after the release";
}

// An anchor is picked only in phase 3, on a release at the press point, while the click is still
// pending: x 71 instead of 70, a consumed click, or phase 1 or 4 each give no call.
TEST(Mouse, AClickWithoutDragPicksAnAnchorInThePickingPhase) {
  struct Case {
    int phase;
    int releaseX;
    bool consumed;  // a page button took the click first
    bool picks;
  } cases[] = {
      {3, 70, false, true},  {3, 71, false, false}, {3, 70, true, false},
      {1, 70, false, false}, {4, 70, false, false},
  };
  for (const Case& c : cases) {
    WorkspaceRecorder recorder;
    comparisonPhase.store(c.phase);
    Press(70, 80);
    if (c.consumed) clickPending.store(false);
    Release(c.releaseX, 80);
    EXPECT_EQ(recorder.Take(), c.picks ? Calls{"pickComparisonAnchor 70 80"} : Calls{})
        << "phase " << c.phase << " release x " << c.releaseX;
  }
  // The phase is reset so later tests start outside the picking phase.
  comparisonPhase.store(0);
}

class MenuRecorder : public platform::DialogService {
 public:
  explicit MenuRecorder(int* shown) : shown_(shown) {}
  int MessageBox(const std::string&, const std::string&, UINT) override { return IDOK; }
  std::string OpenFile(platform::FileDialogRequest&) override { return {}; }
  std::string SaveFile(platform::FileDialogRequest&) override { return {}; }
  // Counts each non-empty menu shown and returns 0 so that no item is chosen.
  unsigned PopupMenu(const std::vector<platform::MenuItem>& items) override {
    *shown_ += items.empty() ? 0 : 1;
    return 0;
  }

 private:
  int* shown_;
};

// The press shows nothing; the release shows the menu once and makes no workspace call, since no
// item is chosen.
TEST(Mouse, TheRightButtonsReleaseShowsTheComparisonMenu) {
  WorkspaceRecorder recorder;
  int shown = 0;
  platform::InstallDialogService(std::make_unique<MenuRecorder>(&shown));
  Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
  EXPECT_EQ(shown, 0);
  Send(WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(recorder.Take().empty());
}

}  // namespace
