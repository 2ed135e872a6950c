// Quick clicks on a busy machine: the window procedure gets the mouse, the
// page buttons run one frame per main-loop pass (or later: frames are slow),
// and the real layout thread is held back, so none of its rounds sees the
// mouse on the button. Every click made on a button acts exactly once; a
// press that starts off the buttons acts on none.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "device_frame.h"
#include "editor_settings.h"
#include "fixed_hover.h"
#include "gui_page_maps.h"
#include "gui_resources.h"
#include "gui_state_round.h"
#include "gui_state_thread.h"
#include "input_state.h"
#include "main_wnd_proc.h"
#include "mesh_history.h"
#include "page_actions.h"
#include "page_button_recorder.h"
#include "platform/messages.h"
#include "smooth_slider.h"
#include "support/gui_state_rounds.h"
#include "tarvel3d.h"
#include "view_presets.h"
#include "window_size.h"

namespace {

constexpr int w = kW / 2, h = kH / 2;  // 795, 450
// Away from every button of every page.
constexpr Point2i kAway{kW - 5, h};

int CountOf(const std::vector<std::string>& log, const std::string& line) {
  return static_cast<int>(std::count(log.begin(), log.end(), line));
}

// How a click meets the frames: the main loop's one message per pass, or
// press and release both before the next frame.
enum class Timing { kFramePerMessage, kBothBeforeAFrame };

// The page buttons' recorder, the real layout thread (started per test and
// stopped after it) and the window procedure.
class QuickClicks : public PageButtonTest {
 protected:
  void SetUp() override {
    PageButtonTest::SetUp();
    PublishWindowSize(kW, kH);
    deviceFrameWidth = 0;
    pressAwaitingFrame = releaseAwaitingFrame = false;
    leftDown = false;
    mousePosition.store({static_cast<float>(kAway.x), static_cast<float>(kAway.y)});
    ASSERT_TRUE(StartGuiStateThread());
    ASSERT_TRUE(WaitRounds(2));
  }
  void TearDown() override {
    HoldGuiStateRounds(false);
    EXPECT_TRUE(StopGuiStateThread());
  }

  // The thread's rounds catch up with the mouse where it is now, then it is
  // held back again.
  static void LetTheThreadCatchUp() {
    HoldGuiStateRounds(false);
    ASSERT_TRUE(WaitRounds(2));
    HoldGuiStateRounds(true);
  }

  static void Send(UINT message, Point2i at) {
    const WPARAM buttons = message == WM_LBUTTONUP ? 0 : MK_LBUTTON;
    MainWndProc(nullptr, message, buttons,
                MAKELPARAM(static_cast<unsigned>(at.x), static_cast<unsigned>(at.y)));
  }

  // One frame of the page buttons; its lines join log_.
  void Draw() {
    const std::vector<std::string> lines = Frame();
    log_.insert(log_.end(), lines.begin(), lines.end());
  }

  // A click at at, the mouse moved there first, as Qt reports it.
  void Click(Point2i at, Timing timing) {
    Send(WM_MOUSEMOVE, at);
    Draw();
    Send(WM_LBUTTONDOWN, at);
    if (timing == Timing::kFramePerMessage) Draw();
    Send(WM_LBUTTONUP, at);
    Draw();
  }

  std::vector<std::string> log_;
};

struct ButtonCase {
  const char* name;
  std::function<void()> show;   // the page (and popup) the button is on
  std::function<Point2i()> at;  // its centre
  std::string once;             // a line its action logs exactly once ("" for none)
  std::function<bool()> acted;  // the state its action leaves (null: none)
};

Point2i At(int x, int y) { return {x, y}; }
std::function<Point2i()> Centre(const CentreMap& map, const char* key) {
  return [&map, key] { return ReadCentre(map, key); };
}
std::function<Point2i()> Fixed(int x, int y) {
  return [x, y] { return At(x, y); };
}

std::function<void()> Page(int page, std::function<void()> more = {}) {
  return [page, more] {
    currentPage = page;
    if (more) more();
  };
}

std::vector<ButtonCase> Buttons() {
  double top[9] = {};
  SetViewTop(top);
  const std::vector<double> topView(top, top + 9);
  return {
      {"guide next", Page(0), Centre(guidePositions, "userguide_page1_nextpage.png"), "",
       // Twice, the second press would take the previous-page button under it.
       [] { return guideSubPage == 1; }},
      {"guide leave", Page(0, [] { guideSubPage = 1; }),
       Centre(guidePositions, "user_guide_next_page_text.png"), "SaveEditorSettings",
       [] { return currentPage == 1; }},
      {"guide tick box", Page(0, [] { guideSubPage = 1; }), Centre(guidePositions, "checkbox_checked.png"),
       "", [] { return guideCheckBox->checked; }},
      {"index scan", Page(1), Centre(indexPositions, "Scan.png"), "StartScannerThread", nullptr},
      {"index offline scan", Page(1), Centre(indexPositions, "OfflineScan.png"), "RunOfflineScan", nullptr},
      {"index open", Page(1), Centre(indexPositions, "open.png"), Command(40098), nullptr},
      {"index language", Page(1), Centre(indexPositions, "Language.png"), "",
       [] { return ReadFlag(indexPopupOpen, "Language.png"); }},
      {"language popup English",
       Page(1,
            [] {
              WriteFlag(indexPopupOpen, "Language.png", true);
              Editor.LanguageIndex = 1;
            }),
       Centre(indexPositions, "eng_small_button.png"), "ApplyGuiLanguage 0", nullptr},
      {"set-up start", Page(2), Fixed(w, kH - 190), "isScanning := true", [] { return currentPage == 3; }},
      {"set-up medium", Page(2), Fixed(w - 336, h - 80), "SwitchSizeMode medium", nullptr},
      {"set-up 640x480", Page(2), Fixed(w + 344, h - 5), "SwitchResolution 640x480", nullptr},
      {"scanning stop", Page(3), Fixed(w - 145, kH - 190), "isScanning := false",
       [] { return currentPage == 4; }},
      {"scanning retry", Page(3), Fixed(w + 145, kH - 190), "DeleteAllMeshes",
       [] { return currentPage == 2; }},
      {"remind confirm",
       Page(3,
            [] {
              pageWorld.frameWidth = deviceFrameWidth = 1280;
              remindDialogShown = true;
            }),
       [] { return At(remindConfirmCentre.x, remindConfirmCentre.y); }, "SaveEditorSettings",
       [] { return !remindDialogShown; }},
      {"remind tick box",
       Page(3,
            [] {
              pageWorld.frameWidth = deviceFrameWidth = 1280;
              remindDialogShown = true;
            }),
       [] { return At(remindCheckBoxCentre.x, remindCheckBoxCentre.y); }, "",
       [] { return remindCheckBox->checked; }},
      {"edit home", Page(4), Fixed(120, 35), "ClearMeshHistoryFiles", [] { return currentPage == 1; }},
      {"edit save", Page(4), Fixed(220, 35), Command(40190), nullptr},
      {"edit split", Page(4), Centre(editPositions, "split.png"), Command(40185), nullptr},
      {"edit measure", Page(4), Centre(editPositions, "measure.png"), Command(40192), nullptr},
      {"edit view", Page(4), Centre(editPositions, "view_button.png"), Command(40157),
       [] { return ReadFlag(editPopupOpen, "view_button.png"); }},
      {"edit display", Page(4), Centre(editPositions, "display.png"), Command(40157),
       [] { return ReadFlag(editPopupOpen, "display.png"); }},
      {"edit smooth", Page(4), Centre(editPositions, "smooth.png"), Command(40082),
       [] { return ReadFlag(editPopupOpen, "smooth.png"); }},
      {"view popup top", Page(4, [] { WriteFlag(editPopupOpen, "view_button.png", true); }),
       Centre(editPositions, "top.png"), "",
       [topView] { return std::equal(topView.begin(), topView.end(), CameraRotate); }},
      {"display popup surface", Page(4, [] { WriteFlag(editPopupOpen, "display.png", true); }),
       Centre(editPositions, "surface_button.png"), "SaveEditorSettings", [] { return Editor.CheckSurface; }},
      {"smooth slider", Page(4, [] { WriteFlag(editPopupOpen, "smooth.png", true); }),
       [] {
         return At(ReadCentre(editPositions, "scroll_bar.png").x + 40,
                   ReadCentre(editPositions, "scroll_bar.png").y);
       },
       "", [] { return smoothSlider.knobX == 440; }},
      {"undo", Page(4, [] { historyIndex = historyCount = 2; }), Centre(editPositions, "prev_step.png"),
       Command(40134), nullptr},
      {"redo", Page(4, [] { historyCount = 2; }), Centre(editPositions, "next_step.png"),
       Key(WM_KEYDOWN, 'Y'), nullptr},
  };
}

// Each kind of button, clicked faster than the held-back layout thread and
// the frames follow: the click acts once, and nothing more when the thread's
// rounds catch up afterwards.
TEST_F(QuickClicks, EveryKindOfButtonActsOncePerClickWhileTheLayoutThreadIsHeldBack) {
  for (const Timing timing : {Timing::kFramePerMessage, Timing::kBothBeforeAFrame}) {
    for (const ButtonCase& c : Buttons()) {
      SCOPED_TRACE(std::string(c.name) +
                   (timing == Timing::kFramePerMessage ? ", a frame per message" : ", one frame for both"));
      PageButtonTest::SetUp();
      Editor.CheckSurface = false;
      pageWorld.frameWidth = deviceFrameWidth = 640;
      c.show();
      log_.clear();
      Send(WM_MOUSEMOVE, kAway);
      LetTheThreadCatchUp();
      Click(c.at(), timing);
      Draw();
      LetTheThreadCatchUp();
      Draw();
      if (!c.once.empty()) EXPECT_EQ(CountOf(log_, c.once), 1) << testing::PrintToString(log_);
      if (c.acted) EXPECT_TRUE(c.acted());
      EXPECT_FALSE(clickPending);
    }
  }
}

// The history is stepped by the buttons' own commands: undo sends 40134,
// redo Ctrl+Y; each moves historyIndex by one here.
void StepHistory(UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && wParam == 40134) historyIndex -= 1;
  if (message == WM_KEYDOWN && wParam == 'Y') historyIndex += 1;
}

// Fifty quick clicks on undo and then on redo, half of them with press and
// release before one frame, with the thread held back and running free.
TEST_F(QuickClicks, FiftyQuickClicksOnUndoAndRedoStepTheHistoryFiftyTimes) {
  static void (*record)(UINT, WPARAM, LPARAM) = nullptr;
  record = pageActions.sendMessage;
  pageActions.sendMessage = [](UINT message, WPARAM wParam, LPARAM lParam) {
    record(message, wParam, lParam);
    StepHistory(message, wParam, lParam);
  };
  currentPage = 4;
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "layout thread held back" : "layout thread running");
    historyIndex = historyCount = 80;
    canUndo = true;
    log_.clear();
    Send(WM_MOUSEMOVE, kAway);
    LetTheThreadCatchUp();
    HoldGuiStateRounds(held);
    for (int i = 0; i < 50; ++i)
      Click(ReadCentre(editPositions, "prev_step.png"),
            i % 2 ? Timing::kBothBeforeAFrame : Timing::kFramePerMessage);
    EXPECT_EQ(historyIndex, 30);
    EXPECT_EQ(CountOf(log_, Command(40134)), 50);
    for (int i = 0; i < 50; ++i)
      Click(ReadCentre(editPositions, "next_step.png"),
            i % 2 ? Timing::kBothBeforeAFrame : Timing::kFramePerMessage);
    EXPECT_EQ(historyIndex, 80);
    EXPECT_EQ(CountOf(log_, Key(WM_KEYDOWN, 'Y')), 50);
  }
}

// A press in the view while the held-back thread still shows home hovered
// (the mouse was there before) starts a view drag: neither home nor the
// buttons the drag crosses or ends on act, also once the thread catches up.
TEST_F(QuickClicks, APressStartingAViewDragActsOnNoButton) {
  currentPage = 4;
  const Point2i home{120, 35};
  const Point2i split = ReadCentre(editPositions, "split.png");
  Send(WM_MOUSEMOVE, home);
  LetTheThreadCatchUp();
  ASSERT_TRUE(fixedHover.home);
  const Point2i view{w, h};
  Send(WM_MOUSEMOVE, view);
  Draw();
  Send(WM_LBUTTONDOWN, view);
  Draw();
  EXPECT_EQ(editMode, kEditModeViewDrag);
  for (const Point2i over : {home, split}) {
    Send(WM_MOUSEMOVE, over);
    Draw();
  }
  LetTheThreadCatchUp();
  Draw();
  Send(WM_LBUTTONUP, split);
  Draw();
  LetTheThreadCatchUp();
  Draw();
  EXPECT_THAT(log_, testing::Each(testing::Not(testing::AnyOf("ClearMeshHistoryFiles", Command(40157),
                                                              Command(40185), Command(40190)))))
      << testing::PrintToString(log_);
  EXPECT_EQ(currentPage, 4);
  EXPECT_FALSE(clickPending);
}

}  // namespace
