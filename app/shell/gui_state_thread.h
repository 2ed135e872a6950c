// The layout and hover thread: rounds of RunGuiStateRound beside the main
// thread, without locks on the cells: one round at once after each message
// the main loop dispatches, and at least one every 10 ms.
#pragma once

#include <atomic>
#include <cstdint>

// Finds the round's cells in the page maps and starts the thread (detached,
// never joined in the program). Main thread, once, after InitGuiResources and
// ApplyGuiLanguage. False, with the missing key logged, when a page map lacks
// a key the round uses: the thread is not started.
bool StartGuiStateThread();

// The thread's procedure: rounds until a stop is asked (in the program,
// never). The argument is not read.
unsigned guiStateThreadProc(void*);

// Asks for a round now (any thread; cheap when the thread is already
// awake). The main loop calls it after every message it dispatches, so a
// mouse move or a press is hit-tested before the next frame needs it.
void WakeGuiStateThread();

// Test harness only: asks the thread to stop and waits until it has left
// its loop; true when it did within a minute (or was not running).
bool StopGuiStateThread();

// Rounds run since start; tests wait on it.
extern std::atomic<std::uint64_t> guiStateRounds;
