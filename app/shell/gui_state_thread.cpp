#include "gui_state_thread.h"

#include <chrono>
#include <thread>

#include "gui_state_round.h"
#include "startup.h"

std::atomic<std::uint64_t> guiStateRounds{0};

namespace {

constexpr auto kRoundPause = std::chrono::milliseconds(1);
constexpr auto kStopWait = std::chrono::seconds(60);

// Resolved once by StartGuiStateThread before the thread starts, read only
// afterwards; never destroyed while the program runs.
GuiStateCells cells;

// The harness's stop: stopRequested asks (harness, read by the thread);
// running goes false when the thread has left its loop (thread, read by the
// harness).
std::atomic<bool> stopRequested{false};
std::atomic<bool> running{false};

}  // namespace

bool StartGuiStateThread() {
  if (!ResolveGuiStateCells(cells)) return false;
  stopRequested.store(false);
  running.store(true);
  StartThread([] { guiStateThreadProc(nullptr); });
  return true;
}

unsigned guiStateThreadProc(void*) {
  while (!stopRequested.load(std::memory_order_relaxed)) {
    RunGuiStateRound(cells, ReadGuiStateInputs(cells));
    guiStateRounds.fetch_add(1, std::memory_order_release);
    std::this_thread::sleep_for(kRoundPause);
  }
  running.store(false);
  return 0;
}

bool StopGuiStateThread() {
  stopRequested.store(true);
  const auto deadline = std::chrono::steady_clock::now() + kStopWait;
  while (running.load() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(kRoundPause);
  return !running.load();
}
