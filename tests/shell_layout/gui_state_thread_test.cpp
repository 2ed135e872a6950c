#include "gui_state_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "device_frame.h"
#include "fixed_hover.h"
#include "gui_page_maps.h"
#include "gui_resources.h"
#include "gui_state_round.h"
#include "input_state.h"
#include "support/gui_state_rounds.h"
#include "support/program_state_guard.h"
#include "window_size.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each test starts with the cells the thread reads at their start values.
class GuiStateThread : public ProgramStateTest {};

// The real thread for a second while this thread plays the main thread:
// it moves the mouse, presses, switches pages and popups, resizes, and reads
// every kind of cell the thread writes. Under ThreadSanitizer (label tsan)
// any unsynchronised access fails the run.
TEST_F(GuiStateThread, RunsBesideTheMainThreadWithoutRaces) {
  AddButtonStateKeys();
  AddGuidePageKeys();
  AddIndexPageKeys();
  AddEditPageKeys();
  PublishWindowSize(1920, 1080);
  currentPage = 1;
  ASSERT_TRUE(StartGuiStateThread());
  ASSERT_TRUE(WaitRounds(2));
  // The Scan button lights within two rounds of the mouse reaching it.
  mousePosition.store({1179.6f, 779.2f});
  ASSERT_TRUE(WaitRounds(2));
  EXPECT_TRUE(ReadFlag(indexHover, "Scan.png"));
  EXPECT_EQ(ReadButtonState("scan"), 1);

  const auto end = Clock::now() + std::chrono::seconds(1);
  int step = 0;
  long seen = 0;
  while (Clock::now() < end) {
    ++step;
    mousePosition.store({static_cast<float>(step % 1900), static_cast<float>((step * 7) % 1000)});
    clickPending = step % 3 == 0;
    currentPage = step % 5;
    guideSubPage = step % 2;
    WriteFlag(indexPopupOpen, "Language.png", step % 4 == 0);
    WriteFlag(editPopupOpen, "view_button.png", step % 6 == 0);
    remindDialogShown = step % 7 == 0;
    deviceFrameWidth = step % 2 == 0 ? 1280 : 640;
    if (step % 50 == 0) PublishWindowSize(1280 + step % 640, 720 + step % 360);
    fixedHover.stop = false;  // the main thread clears it too: last writer wins
    WriteButtonState("scan", 2);
    seen += ReadFlag(editHover, "split.png") + ReadCentre(indexPositions, "Scan.png").x +
            ReadButtonState("view_top") + fixedHover.home + remindConfirmCentre.x.load();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_GT(seen, 0);
  EXPECT_TRUE(StopGuiStateThread());
  const std::uint64_t rounds = guiStateRounds.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(guiStateRounds.load(), rounds) << "the thread goes on after its stop";
}

// Held back, the thread runs no rounds; a press is hit-tested at once on the
// calling thread, at the press position, and the click published with it.
// Let go, the thread's rounds keep the edit page's buttons as the press left
// them while the click is pending.
TEST_F(GuiStateThread, APressIsHitTestedAtOnceWhileRoundsAreHeldBack) {
  AddButtonStateKeys();
  AddGuidePageKeys();
  AddIndexPageKeys();
  AddEditPageKeys();
  PublishWindowSize(1920, 1080);
  currentPage = 4;
  clickPending = false;
  mousePosition.store({900.0f, 600.0f});
  ASSERT_TRUE(StartGuiStateThread());
  ASSERT_TRUE(WaitRounds(2));
  EXPECT_FALSE(fixedHover.home);

  HoldGuiStateRounds(true);
  const std::uint64_t rounds = guiStateRounds.load();
  mousePosition.store({120.0f, 35.0f});
  WakeGuiStateThread();
  PublishPress();
  EXPECT_TRUE(clickPending);
  EXPECT_TRUE(fixedHover.home);
  // A wait for nothing: on a slow machine it only proves less.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(guiStateRounds.load(), rounds) << "a held-back thread ran a round";

  mousePosition.store({220.0f, 35.0f});  // dragged onto save
  HoldGuiStateRounds(false);
  ASSERT_TRUE(WaitRounds(2));
  EXPECT_TRUE(fixedHover.home);
  EXPECT_FALSE(fixedHover.save);
  clickPending = false;
  ASSERT_TRUE(WaitRounds(2));
  EXPECT_FALSE(fixedHover.home);
  EXPECT_TRUE(fixedHover.save);
  EXPECT_TRUE(StopGuiStateThread());
}

}  // namespace
