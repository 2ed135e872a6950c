/*
 * Defines the shared input cells, and packs a float point's two bit patterns into one 64-bit
 * atomic, so that a reader gets x and y from the same store.
 */
#include "shell/input_state.h"

#include <cstring>

void AtomicPointF::store(PointF p) {
  std::uint32_t x, y;
  std::memcpy(&x, &p.x, sizeof x);
  std::memcpy(&y, &p.y, sizeof y);
  // y fills the high 32 bits and x the low 32 bits; load splits them the same way.
  bits_.store((std::uint64_t{y} << 32) | x, std::memory_order_relaxed);
}

PointF AtomicPointF::load() const {
  std::uint64_t bits = bits_.load(std::memory_order_relaxed);
  auto x = static_cast<std::uint32_t>(bits);
  auto y = static_cast<std::uint32_t>(bits >> 32);
  PointF p;
  std::memcpy(&p.x, &x, sizeof x);
  std::memcpy(&p.y, &y, sizeof y);
  return p;
}

AtomicPointF mousePosition;
PointF dragPosition;
PixelPoint dragStart, dragEnd, releasePoint;
std::atomic<bool> clickPending{false};
bool pressAwaitingFrame = false;
bool releaseAwaitingFrame = false;
bool leftDown = false;
bool ctrlDown = false, altDown = false, panMode = false;
int editMode = -2;
int activeTool = -1;
std::atomic<unsigned> recordFrameRequested{0};
std::atomic<bool> isMeshSaved{false};
