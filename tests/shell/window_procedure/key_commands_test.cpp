// The editor's keys and the page buttons' command ids, as the window
// procedure turns them into workspace calls and cell changes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/gui_resources.h"
#include "shell/scan_cells.h"
#include "shell/startup.h"
#include "support/mesh_shapes.h"
#include "tarvel3d.h"
#include "workspace_recorder.h"

namespace {

using Calls = std::vector<std::string>;

struct KeyCase {
  const char* name;
  std::function<void()> keys;
  Calls expected;
};

constexpr int kEditPage = 4;

// Each case's keys from the start values, on the edit page with no scan
// running; exactly the expected calls.
template <size_t N>
void ExpectCalls(const KeyCase (&cases)[N]) {
  for (const KeyCase& c : cases) {
    WorkspaceRecorder recorder;
    currentPage = kEditPage;
    isScanning = false;
    c.keys();
    EXPECT_EQ(recorder.Take(), c.expected) << c.name;
  }
}

TEST(Keys, ShortcutsCallTheirEditCommandsOnce) {
  const KeyCase cases[] = {
      {"F fills holes", [] { KeyDown('F'); }, {"executeEditCommand 13"}},
      {"keypad 6 fills holes", [] { KeyDown(VK_NUMPAD6); }, {"executeEditCommand 13"}},
      {"Ctrl+G fills holes", [] { KeyDown(VK_CONTROL), KeyDown('G'); }, {"executeEditCommand 13"}},
      {"G alone does nothing", [] { KeyDown('G'); }, {}},
      {"Ctrl+B splits", [] { KeyDown(VK_CONTROL), KeyDown('B'); }, {"executeEditCommand 16"}},
      {"B alone does nothing", [] { KeyDown('B'); }, {}},
      {"Delete deletes", [] { KeyDown(VK_DELETE); }, {"executeEditCommand 10"}},
      {"key-ups and other keys do nothing",
       [] { KeyUp('F'), KeyUp(VK_DELETE), KeyDown('A'), KeyDown(VK_NUMPAD5), KeyDown(VK_F1); },
       {}},
  };
  ExpectCalls(cases);
}

// The edit keys change the mesh the user sees: on any other page, or on the
// edit page while a scan runs (a retried scan is finished behind the set-up
// page), they do nothing.
TEST(Keys, EditKeysActOnlyWhereTheMeshIsShown) {
  const auto ctrl = [](WPARAM key) {
    KeyDown(VK_CONTROL);
    KeyDown(key);
    KeyUp(VK_CONTROL);
  };
  const Calls allCalls = {"executeEditCommand 13", "executeEditCommand 13", "executeEditCommand 13",
                          "executeEditCommand 16", "executeEditCommand 10", "redoEditStep"};
  for (int page = 0; page <= kEditPage; ++page) {
    for (bool scanning : {false, true}) {
      SCOPED_TRACE(testing::Message() << "page " << page << (scanning ? ", scanning" : ""));
      WorkspaceRecorder recorder;
      currentPage = page;
      isScanning = scanning;
      KeyDown('F');
      KeyDown(VK_NUMPAD6);
      ctrl('G');
      ctrl('B');
      KeyDown(VK_DELETE);
      ctrl('Y');
      EXPECT_EQ(recorder.Take(), page == kEditPage && !scanning ? allCalls : Calls{});
    }
  }
  isScanning = false;
}

TEST(Redo, CtrlYAndTheNextStepButtonsFourMessagesAreOneRedoEach) {
  const KeyCase cases[] = {
      {"the next-step button's four messages",
       [] { KeyDown(VK_CONTROL), KeyDown('Y'), KeyUp('Y'), KeyUp(VK_CONTROL); },
       {"redoEditStep"}},
      {"the button pressed twice",
       [] {
         for (int i = 0; i < 2; ++i) KeyDown(VK_CONTROL), KeyDown('Y'), KeyUp('Y'), KeyUp(VK_CONTROL);
       },
       {"redoEditStep", "redoEditStep"}},
      {"Y auto-repeating under Ctrl",
       [] { KeyDown(VK_CONTROL), KeyDown('Y'), KeyDown('Y'); },
       {"redoEditStep", "redoEditStep"}},
      {"Y alone", [] { KeyDown('Y'); }, {}},
      {"Y after Ctrl went up", [] { KeyDown(VK_CONTROL), KeyUp(VK_CONTROL), KeyDown('Y'); }, {}},
      {"Y going up under Ctrl", [] { KeyDown(VK_CONTROL), KeyUp('Y'); }, {}},
  };
  ExpectCalls(cases);
}

TEST(Keys, ModifierFlagsFollowTheirKeysAndCtrlUpAlsoDropsAlt) {
  WorkspaceRecorder recorder;
  KeyDown(VK_CONTROL);
  KeyDown(VK_MENU);
  EXPECT_TRUE(ctrlDown);
  EXPECT_TRUE(altDown);
  KeyUp(VK_CONTROL);
  EXPECT_FALSE(ctrlDown);
  EXPECT_FALSE(altDown);
  KeyDown(VK_MENU);
  KeyUp(VK_MENU);
  EXPECT_FALSE(altDown);
  EXPECT_TRUE(recorder.Take().empty());
}

TEST(Keys, HoldingSWithAutoRepeatRecordsOneFrame) {
  WorkspaceRecorder recorder;
  // Auto-repeat: several downs, one up. The scanner thread takes the request.
  int recorded = 0;
  for (int i = 0; i < 5; ++i) {
    KeyDown('S');
    recorded += recordFrameRequested.exchange(0);
  }
  KeyUp('S');
  recorded += recordFrameRequested.exchange(0);
  EXPECT_EQ(recorded, 1);
}

// While a scan device is open every release of S is one more frame to
// record, also before the scanner thread has served the ones before; while
// none is open, releases leave one request for the next device.
TEST(Keys, EveryReleaseOfSWhileADeviceIsOpenIsOneMoreFrame) {
  for (const bool open : {true, false}) {
    WorkspaceRecorder recorder;
    recorder.cameraOpen = open;
    for (int press = 0; press < 3; ++press) {
      KeyDown('S');
      KeyUp('S');
    }
    EXPECT_EQ(recordFrameRequested.exchange(0), open ? 3u : 1u) << (open ? "open" : "closed");
  }
}

TEST(Keys, ShiftAndUpEnterPanModeUntilShiftGoesUp) {
  WorkspaceRecorder recorder;
  SlotZeroMesh slot(test_support::Grid(1, 1));
  const float centre0[3] = {1.5f, -2.0f, 7.25f};
  std::copy(centre0, centre0 + 3, Center[0]);
  std::fill(Center[1], Center[1] + 3, 9.0f);

  KeyDown(VK_UP);
  EXPECT_TRUE(panMode);
  EXPECT_EQ(currentCursor, static_cast<unsigned>(IDC_SIZEALL));
  EXPECT_EQ(std::vector<float>(Center[1], Center[1] + 3), std::vector<float>(centre0, centre0 + 3));
  KeyUp(VK_UP);
  EXPECT_TRUE(panMode) << "only Shift's release leaves pan mode";

  editMode = kEditModeBrush;
  KeyUp(VK_SHIFT);
  EXPECT_FALSE(panMode);
  EXPECT_EQ(currentCursor, static_cast<unsigned>(IDC_ARROW));
  EXPECT_EQ(editMode, kEditModeNone);

  KeyDown(VK_SHIFT);
  EXPECT_TRUE(panMode);
  EXPECT_EQ(Center[1][0], centre0[0]);
}

struct CommandCase {
  unsigned id;
  bool withMesh;
  Calls expected;
};

TEST(Keys, CommandIdsOfThePageButtonsAndTheComparisonMenu) {
  const CommandCase cases[] = {
      {40082, true, {"executeEditCommand 5"}},
      {40098, false, {"executeEditCommand 0"}},
      {40134, true, {"executeEditCommand 2"}},
      {40185, true, {"executeEditCommand 16"}},
      {40190, true, {"executeEditCommand 1"}},
      {40192, true, {"executeEditCommand 17"}},
      {40192, false, {}},
      {40157, true, {"exitEditTool"}},
      {40157, false, {}},
      {32771, false, {"runComparisonCommand 32771"}},
      {32788, true, {"runComparisonCommand 32788"}},
      {32790, false, {"runComparisonCommand 32790"}},
      {32770, false, {}},
      {32791, false, {}},
      {40000, true, {}},
  };
  for (const CommandCase& c : cases) {
    WorkspaceRecorder recorder;
    ViewStateGuard guard;
    const auto mesh = test_support::MakeMesh(test_support::Grid(1, 1));
    if (c.withMesh) {
      pObj[0] = mesh.get();
      MeshNum = 1;
    } else {
      MeshNum = 0;
    }
    dragStart = dragEnd = PixelPoint{5, 6};
    // The high word (the sender's notification code) does not matter.
    Send(WM_COMMAND, MAKEWPARAM(c.id, 1), 0);
    EXPECT_EQ(recorder.Take(), c.expected) << c.id << (c.withMesh ? " with a mesh" : " without");
    if (c.id == 40157) {
      EXPECT_EQ(dragStart.x + dragStart.y + dragEnd.x + dragEnd.y, 0) << "the drag points go, mesh or not";
    }
  }
}

}  // namespace
