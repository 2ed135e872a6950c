#include "frame_pacer.h"

#include <algorithm>

void FramePacer::Join(const void* stream) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A restarted stream shows the current frame again, not the ones it missed.
  handedOver_[stream] = std::max(releasedCount_ - 1, 0);
}

void FramePacer::Leave(const void* stream) {
  std::lock_guard<std::mutex> lock(mutex_);
  handedOver_.erase(stream);
  released_.notify_all();
}

void FramePacer::Demand() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (handedOver_.empty()) return;
  // A stream still making the current frame (or a stalled one) holds every
  // stream back, so the reader never pairs frames of different turns.
  const bool allHandedOver = std::all_of(handedOver_.begin(), handedOver_.end(), [this](const auto& entry) {
    return entry.second == releasedCount_;
  });
  if (!allHandedOver) return;
  ++releasedCount_;
  released_.notify_all();
}

int FramePacer::NextFrame(const void* stream) {
  std::unique_lock<std::mutex> lock(mutex_);
  int frame = -1;
  released_.wait(lock, [&] {
    const auto entry = handedOver_.find(stream);
    if (entry == handedOver_.end()) return true;
    if (entry->second >= releasedCount_) return false;
    frame = releasedCount_ - 1;
    return true;
  });
  return frame;
}

void FramePacer::HandingOver(const void* stream, int frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto entry = handedOver_.find(stream);
  if (entry != handedOver_.end()) entry->second = frame + 1;
}
