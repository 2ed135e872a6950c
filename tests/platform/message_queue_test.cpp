/*
 * Checks the platform message queue and its helpers. Posting keeps arrival order, and only mouse
 * moves that sit next to each other merge into the newest one. Posts from several threads all
 * arrive, each thread's in its own order. The wheel accumulator turns raw deltas into whole
 * notches, and the mouse word builders clamp coordinates and put the signed wheel delta in the
 * high word. Each test builds its own queue or accumulator, so the tests share no state.
 */
#include "platform/message_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace platform {
namespace {

// Pops until Pop reports false and keeps only the message codes, so a test can compare what is
// left as one list in arrival order; the queue is empty afterwards.
std::vector<UINT> Drain(MessageQueue& queue) {
  std::vector<UINT> messages;
  MSG msg;
  while (queue.Pop(&msg)) {
    messages.push_back(msg.message);
  }
  return messages;
}

TEST(MessageQueue, KeepsOrderAndMergesOnlyAdjacentMoves) {
  MessageQueue queue;
  // The first two moves are neighbours and should become one. The move between button down and
  // button up, and the final move, each have a different message before them, so they stay
  // separate entries.
  queue.Post({nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1)});
  queue.Post({nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2)});
  queue.Post({nullptr, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2)});
  queue.Post({nullptr, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3, 3)});
  queue.Post({nullptr, WM_LBUTTONUP, 0, MAKELPARAM(3, 3)});
  queue.Post({nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(4, 4)});

  MSG first;
  ASSERT_TRUE(queue.Pop(&first));
  EXPECT_EQ(first.message, WM_MOUSEMOVE);
  EXPECT_EQ(first.lParam, MAKELPARAM(2, 2)) << "the newer position wins";
  // Six posts lost only one entry to merging, at the front, so four remain in their posted order.
  EXPECT_EQ(Drain(queue), (std::vector<UINT>{WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, WM_MOUSEMOVE}));
}

TEST(MessageQueue, ManyMovesBecomeOne) {
  MessageQueue queue;
  // The 200 consecutive moves collapse into one entry, so the size counts that move plus the
  // button press: 2.
  for (int i = 0; i < 200; ++i) {
    queue.Post({nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(i, i)});
  }
  queue.Post({nullptr, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(199, 199)});
  EXPECT_EQ(queue.Size(), 2u);
}

TEST(MessageQueue, PostsFromManyThreadsAllArrive) {
  MessageQueue queue;
  constexpr int kThreads = 4;
  constexpr int kPerThread = 1000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // wParam carries the thread index and lParam a running number, so the drain below can check
    // each thread's order even though the threads' posts interleave.
    threads.emplace_back([&queue, t] {
      for (int i = 0; i < kPerThread; ++i) {
        queue.Post({nullptr, WM_USER, static_cast<WPARAM>(t), i});
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  std::vector<int> next(kThreads, 0);
  MSG msg;
  while (queue.Pop(&msg)) {
    // next[t] is the running number expected next from thread t; after the drain it is also the
    // count received from that thread.
    EXPECT_EQ(msg.lParam, next[msg.wParam]++) << "each thread's messages stay in order";
  }
  for (int count : next) {
    EXPECT_EQ(count, kPerThread);
  }
}

TEST(WheelAccumulator, CountsWholeNotchesKeepingTheRest) {
  struct Case {
    std::vector<int> deltas;
    std::vector<int> notches;
  };
  // Each case lists the deltas fed in turn and the notch count Add must return for each; one notch
  // is 120. For example, 40 three times reaches 120 on the third call and returns 1, leaving 0, so
  // the fourth 40 returns 0. Likewise -60 then -70 gives -1 and leaves -10, which the final +10
  // cancels.
  const std::vector<Case> cases = {
      {{120}, {1}},
      {{-120}, {-1}},
      {{240}, {2}},
      {{60, 60}, {0, 1}},
      {{40, 40, 40, 40}, {0, 0, 1, 0}},
      {{100, -100, -20}, {0, 0, 0}},
      {{-60, -70, 10}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    WheelAccumulator wheel;
    for (size_t i = 0; i < c.deltas.size(); ++i) {
      EXPECT_EQ(wheel.Add(c.deltas[i]), c.notches[i]) << "step " << i;
    }
  }
}

TEST(MouseWords, CoordinatesAreClampedToTheClientArea) {
  struct Case {
    int x, y;
    unsigned wantX, wantY;
  };
  // The client area is 1920 by 1000, so valid coordinates are 0..1919 and 0..999. Negatives become
  // 0, and anything at or past the edge becomes the last column or row: 5000,-300 gives 1919,0.
  for (const Case& c : std::vector<Case>{{10, 20, 10, 20},
                                         {-5, 20, 0, 20},
                                         {10, -1, 10, 0},
                                         {1920, 1000, 1919, 999},
                                         {5000, -300, 1919, 0}}) {
    const LPARAM lParam = MouseLParam(c.x, c.y, 1920, 1000);
    EXPECT_EQ(LOWORD(lParam), c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(HIWORD(lParam), c.wantY) << c.x << "," << c.y;
  }
}

TEST(MouseWords, WheelDeltaIsTheSignedHighWord) {
  const WPARAM down = WheelWParam(-WHEEL_DELTA, MK_CONTROL);
  // HIWORD yields an unsigned word, and reading it back as int16 recovers the negative delta.
  EXPECT_EQ(static_cast<std::int16_t>(HIWORD(down)), -120);
  EXPECT_EQ(LOWORD(down), MK_CONTROL);
  // Read as a signed 32-bit value, towards the user is negative.
  EXPECT_LT(static_cast<std::int32_t>(down), 0);
  EXPECT_GT(static_cast<std::int32_t>(WheelWParam(WHEEL_DELTA, 0)), 0);
}

}  // namespace
}  // namespace platform
