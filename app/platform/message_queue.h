#pragma once

// The message queue itself and the small decisions made while filling it:
// which moves merge, how wheel steps and coordinates become message words.
// Plain code, testable without a display.
#include <cstddef>
#include <deque>
#include <mutex>

#include "platform/messages.h"

namespace platform {

// First in, first out, safe between threads. A mouse move queued directly
// behind another mouse move of the same window replaces it: the loop hands
// one message per pass, and a fast drag must not queue hundreds of passes.
class MessageQueue {
 public:
  void Post(const MSG& msg);
  // Removes the oldest message into *msg; false when the queue is empty.
  bool Pop(MSG* msg);
  std::size_t Size() const;

 private:
  mutable std::mutex mutex_;  // guards messages_; Qt's handlers and any thread post, the main loop pops
  std::deque<MSG> messages_;
};

// Sums wheel deltas (eighths of a degree, 120 per notch) and answers how many
// whole notches are complete, keeping the remainder with its sign: a
// high-resolution wheel sends many small deltas for one notch.
class WheelAccumulator {
 public:
  // Adds delta; returns the number of completed notches (negative: towards
  // the user).
  int Add(int delta);

 private:
  int pending_ = 0;
};

// lParam of a mouse message: x and y clamped to the client area 0..width-1,
// 0..height-1 (while a button is held, X reports positions outside it).
LPARAM MouseLParam(int x, int y, int clientWidth, int clientHeight);

// wParam of WM_MOUSEWHEEL: the signed delta in the high word, the MK_ flags
// in the low word.
WPARAM WheelWParam(int delta, unsigned keyFlags);

}  // namespace platform
