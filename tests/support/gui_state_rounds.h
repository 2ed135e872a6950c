#pragma once

// Waiting for the layout thread from a test: its round counter is the only
// sign that it has looked at the mouse again.
#include <chrono>
#include <cstdint>
#include <thread>

#include "gui_state_thread.h"

// Waits (bounded, generously) until the thread has run rounds more rounds.
// False when it did not within a minute.
inline bool WaitRounds(std::uint64_t rounds) {
  const std::uint64_t target = guiStateRounds.load(std::memory_order_acquire) + rounds;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (guiStateRounds.load(std::memory_order_acquire) < target &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return guiStateRounds.load(std::memory_order_acquire) >= target;
}
