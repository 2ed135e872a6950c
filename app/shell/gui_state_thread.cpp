#include "gui_state_thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "gui_state_round.h"
#include "input_state.h"
#include "startup.h"

std::atomic<std::uint64_t> guiStateRounds{0};

namespace {

// The longest pause between two rounds. The inputs that messages change
// wake the thread at once (WakeGuiStateThread); this bound only limits how
// long a change made elsewhere (a page switched by a button action, the
// device's frame width) waits for its round. A round a millisecond cost
// several percent of a core in wake-ups alone.
constexpr auto kRoundPause = std::chrono::milliseconds(10);
constexpr auto kStopWait = std::chrono::seconds(60);

// Resolved once by StartGuiStateThread before the thread starts, read only
// afterwards; never destroyed while the program runs.
GuiStateCells cells;

// The harness's stop: stopRequested asks (harness, read by the thread);
// running goes false when the thread has left its loop (thread, read by the
// harness).
std::atomic<bool> stopRequested{false};
std::atomic<bool> running{false};

// The thread's pause between rounds: wakeRequested (set by the main thread
// and the harness, cleared by the layout thread) under wakeLock, so a wake
// between the thread's check and its wait is not lost.
std::mutex wakeLock;
std::condition_variable wakeSignal;
bool wakeRequested = false;

// Serialises the rounds, each from the read of its inputs to its last write:
// the thread's (layout thread) and a press's (main thread). Also guards
// roundsHeld (written by the test harness, read by the layout thread).
std::mutex roundLock;
bool roundsHeld = false;

void RunRoundUnlessHeld() {
  std::lock_guard<std::mutex> lock(roundLock);
  if (roundsHeld) return;
  RunGuiStateRound(cells, ReadGuiStateInputs(cells));
  guiStateRounds.fetch_add(1, std::memory_order_release);
}

void PauseBetweenRounds() {
  std::unique_lock<std::mutex> lock(wakeLock);
  wakeSignal.wait_for(lock, kRoundPause, [] { return wakeRequested; });
  wakeRequested = false;
}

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
    RunRoundUnlessHeld();
    PauseBetweenRounds();
  }
  running.store(false);
  return 0;
}

void WakeGuiStateThread() {
  {
    std::lock_guard<std::mutex> lock(wakeLock);
    wakeRequested = true;
  }
  wakeSignal.notify_one();
}

void PublishPress() {
  std::lock_guard<std::mutex> lock(roundLock);
  if (running.load()) {
    GuiStateInputs inputs = ReadGuiStateInputs(cells);
    inputs.clickPending = true;
    inputs.pressRound = true;
    RunGuiStateRound(cells, inputs);
  }
  clickPending.store(true);
}

void HoldGuiStateRounds(bool held) {
  std::lock_guard<std::mutex> lock(roundLock);
  roundsHeld = held;
}

bool StopGuiStateThread() {
  stopRequested.store(true);
  WakeGuiStateThread();
  const auto deadline = std::chrono::steady_clock::now() + kStopWait;
  while (running.load() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return !running.load();
}
