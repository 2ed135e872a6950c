/*
 * Copies the main thread's window size into two atomics that the layout thread reads.
 */
#include "window_size.h"

std::atomic<int> windowWidth{0}, windowHeight{0};

void PublishWindowSize(int width, int height) {
  windowWidth.store(width, std::memory_order_relaxed);
  windowHeight.store(height, std::memory_order_relaxed);
}
