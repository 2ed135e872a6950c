/*
 * Post, Pop and Size each hold mutex_ for their whole body; WheelAccumulator and the two packing
 * helpers take no lock.
 */
#include "platform/message_queue.h"

#include <algorithm>

namespace platform {

void MessageQueue::Post(const MSG& msg) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the newest entry is compared, so moves separated by a click stay queued.
  if (msg.message == WM_MOUSEMOVE && !messages_.empty() && messages_.back().message == WM_MOUSEMOVE &&
      messages_.back().hwnd == msg.hwnd) {
    messages_.back() = msg;
    return;
  }
  messages_.push_back(msg);
}

bool MessageQueue::Pop(MSG* msg) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (messages_.empty()) {
    return false;
  }
  *msg = messages_.front();
  messages_.pop_front();
  return true;
}

std::size_t MessageQueue::Size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return messages_.size();
}

int WheelAccumulator::Add(int delta) {
  pending_ += delta;
  // Pending 100 plus 50 gives 1 notch and keeps 30; -100 plus -50 gives -1 and keeps -30.
  const int notches = pending_ / WHEEL_DELTA;  // truncates toward zero: the sign stays with the rest
  pending_ -= notches * WHEEL_DELTA;
  return notches;
}

LPARAM MouseLParam(int x, int y, int clientWidth, int clientHeight) {
  // The max keeps the upper bound at 0 or above when the client area is empty.
  const int cx = std::clamp(x, 0, std::max(clientWidth - 1, 0));
  const int cy = std::clamp(y, 0, std::max(clientHeight - 1, 0));
  return MAKELPARAM(static_cast<unsigned>(cx), static_cast<unsigned>(cy));
}

WPARAM WheelWParam(int delta, unsigned keyFlags) {
  return MAKEWPARAM(keyFlags,
                    static_cast<unsigned>(static_cast<std::uint16_t>(static_cast<std::int16_t>(delta))));
}

}  // namespace platform
