// Real Qt input events on the program's window become Win32-style messages,
// one per pass of the main loop.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/messages.h"
#include "support/gui_harness.h"
#include "support/program_state_guard.h"

namespace {

class InputMessages : public ProgramStateTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gui_harness::Start()); }
  void SetUp() override {
    gui_harness::Drain();
    gui_harness::TakeMessages();
  }

  QWindow* window() { return gui_harness::NativeWindow(); }

  // Runs passes until message arrived; returns every message of those passes.
  std::vector<MSG> PassesUntil(UINT message, int* passes) {
    std::vector<MSG> seen;
    gui_harness::RunPassesUntil(
        [&] {
          for (const MSG& msg : gui_harness::TakeMessages()) {
            seen.push_back(msg);
          }
          return !seen.empty() && seen.back().message == message;
        },
        std::chrono::seconds(60), passes);
    return seen;
  }
};

std::vector<UINT> Kinds(const std::vector<MSG>& messages) {
  std::vector<UINT> kinds;
  for (const MSG& msg : messages) {
    kinds.push_back(msg.message);
  }
  return kinds;
}

TEST_F(InputMessages, PressAndReleaseOfOneIntakeGoToSeparatePasses) {
  // Qt reports a move first when a press is elsewhere than the last position.
  QTest::mouseMove(window(), QPoint(300, 200));
  gui_harness::Drain();
  gui_harness::TakeMessages();
  // mouseClick queues the press and the release in one processEvents.
  QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
  gui_harness::RunPass();
  std::vector<MSG> first = gui_harness::TakeMessages();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].message, WM_LBUTTONDOWN);
  EXPECT_EQ(first[0].wParam & MK_LBUTTON, MK_LBUTTON);
  EXPECT_EQ(LOWORD(first[0].lParam), 300u);
  EXPECT_EQ(HIWORD(first[0].lParam), 200u);
  gui_harness::RunPass();
  std::vector<MSG> second = gui_harness::TakeMessages();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].message, WM_LBUTTONUP);
  EXPECT_EQ(second[0].wParam & MK_LBUTTON, 0u);
}

TEST_F(InputMessages, TwoHundredMovesAndAClickDrainInAFewPasses) {
  for (int i = 0; i < 200; ++i) {
    QTest::mouseMove(window(), QPoint(10 + i, 20 + i));
  }
  QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, QPoint(210, 220));
  int passes = 0;
  const std::vector<MSG> seen = PassesUntil(WM_LBUTTONUP, &passes);
  EXPECT_EQ(Kinds(seen), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  EXPECT_LE(passes, 4);
  ASSERT_FALSE(seen.empty());
  // The merged move is the last one: Qt's own move to the click position.
  EXPECT_EQ(LOWORD(seen[0].lParam), 210u);
  EXPECT_EQ(HIWORD(seen[0].lParam), 220u);
}

// Qt reports a quick second click as a press and then a double click: the
// double click adds no press of its own (a double click on the undo button
// undoes two steps, not three).
TEST_F(InputMessages, ADoubleClickIsTwoPressesAndTwoReleases) {
  QTest::mouseMove(window(), QPoint(300, 200));
  gui_harness::Drain();
  gui_harness::TakeMessages();
  QTest::mouseDClick(window(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
  gui_harness::Drain();
  EXPECT_EQ(Kinds(gui_harness::TakeMessages()),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(InputMessages, WheelGivesOneMessagePerNotch) {
  const QPointF at(400, 300);
  const QPointF global = window()->mapToGlobal(at.toPoint());
  const auto wheel = [&](int delta) {
    QWheelEvent event(at, global, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window(), &event);
  };
  wheel(240);  // two notches away from the user
  wheel(60);   // half a notch: nothing yet
  wheel(60);   // completes it
  wheel(-120);
  gui_harness::Drain();
  const std::vector<MSG> seen = gui_harness::TakeMessages();
  ASSERT_EQ(Kinds(seen), (std::vector<UINT>{WM_MOUSEWHEEL, WM_MOUSEWHEEL, WM_MOUSEWHEEL, WM_MOUSEWHEEL}));
  const int expected[] = {120, 120, 120, -120};
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(static_cast<std::int16_t>(HIWORD(seen[i].wParam)), expected[i]) << i;
    EXPECT_EQ(LOWORD(seen[i].wParam), MK_CONTROL);
  }
  EXPECT_LT(static_cast<std::int32_t>(seen[3].wParam), 0);
}

TEST_F(InputMessages, AutoRepeatRepeatsKeyDownWithOneKeyUp) {
  const auto send = [&](QEvent::Type type, bool repeat) {
    QKeyEvent event(type, Qt::Key_Shift, Qt::ShiftModifier, QString(), repeat);
    QCoreApplication::sendEvent(window(), &event);
  };
  send(QEvent::KeyPress, false);
  for (int i = 0; i < 3; ++i) {
    send(QEvent::KeyRelease, true);
    send(QEvent::KeyPress, true);
  }
  send(QEvent::KeyRelease, false);
  gui_harness::Drain();
  const std::vector<MSG> seen = gui_harness::TakeMessages();
  ASSERT_EQ(Kinds(seen), (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN, WM_KEYDOWN, WM_KEYDOWN, WM_KEYUP}));
  for (const MSG& msg : seen) {
    EXPECT_EQ(msg.wParam, VK_SHIFT);
  }
  EXPECT_EQ(seen[0].lParam & (LPARAM{1} << 30), 0) << "the first press was up before";
  EXPECT_NE(seen[1].lParam & (LPARAM{1} << 30), 0) << "a repeat was down before";
}

TEST_F(InputMessages, KeysArriveAsVirtualKeyCodes) {
  QTest::keyClick(window(), Qt::Key_6, Qt::KeypadModifier);
  QTest::keyClick(window(), Qt::Key_F);
  QTest::keyClick(window(), Qt::Key_Y, Qt::ControlModifier);
  gui_harness::Drain();
  std::vector<WPARAM> downs;
  for (const MSG& msg : gui_harness::TakeMessages()) {
    if (msg.message == WM_KEYDOWN) {
      downs.push_back(msg.wParam);
    }
  }
  EXPECT_EQ(downs, (std::vector<WPARAM>{VK_NUMPAD6, 'F', VK_CONTROL, 'Y'}));
}

TEST_F(InputMessages, PositionsOutsideTheClientAreaAreClamped) {
  QTest::mouseMove(window(), QPoint(50, 60));
  gui_harness::Drain();
  gui_harness::TakeMessages();
  // While a button is held, X keeps reporting the pointer outside the window.
  QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 60));
  QTest::mouseMove(window(), QPoint(window()->width() + 300, -40));
  QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, QPoint(-25, window()->height() + 10));
  gui_harness::Drain();
  const std::vector<MSG> seen = gui_harness::TakeMessages();
  // Qt moves to the release position before the release.
  ASSERT_EQ(Kinds(seen), (std::vector<UINT>{WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}));
  EXPECT_EQ(LOWORD(seen[1].lParam), 0u);
  EXPECT_EQ(HIWORD(seen[1].lParam), static_cast<unsigned>(window()->height() - 1));
  EXPECT_EQ(seen[1].wParam & MK_LBUTTON, MK_LBUTTON);
  EXPECT_EQ(LOWORD(seen[2].lParam), 0u);
  EXPECT_EQ(HIWORD(seen[2].lParam), static_cast<unsigned>(window()->height() - 1));
}

TEST_F(InputMessages, PostMessageFromAThreadWakesAnIdleWait) {
  std::atomic<bool> waiting{false};
  std::thread poster([&] {
    while (!waiting) {
      std::this_thread::yield();
    }
    // Most likely inside the wait by now; posting earlier only makes the
    // wait return at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    platform::PostMessage(nullptr, WM_USER + 7, 1, 2);
  });
  const auto start = std::chrono::steady_clock::now();
  waiting = true;
  // Far longer than any test may take: only the post can end this wait early.
  platform::WaitForMessage(10 * 60 * 1000);
  const auto waited = std::chrono::steady_clock::now() - start;
  poster.join();
  EXPECT_LT(waited, std::chrono::minutes(5));
  gui_harness::RunPass();
  // The desktop may still send the window an event of an earlier test's
  // (a resize, an expose): only the posted message counts here.
  std::vector<MSG> seen;
  for (const MSG& msg : gui_harness::TakeMessages()) {
    if (msg.message == WM_USER + 7) seen.push_back(msg);
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].wParam, 1u);
  EXPECT_EQ(seen[0].lParam, 2);
}

}  // namespace
