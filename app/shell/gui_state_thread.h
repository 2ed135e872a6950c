// The layout and hover thread: rounds of RunGuiStateRound beside the main
// thread: one round at once after each message the main loop dispatches,
// and at least one every 10 ms. The cells are atomics; one lock keeps a
// round whole against the round of a press, which the main thread runs.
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
// mouse move is hit-tested soon after it.
void WakeGuiStateThread();

// The window procedure's left press, with mousePosition already at it (main
// thread): runs one round for the press position here, at once, then sets
// clickPending, both before any round of the thread can begin. So the frame
// after the press sees the hover flags of the press position however late
// the thread is, and no round that read the mouse before the press writes
// after it. While the thread does not run (not started, or stopped by a test
// that sets the flags itself) only clickPending is set.
void PublishPress();

// Test harness only: while held, the thread runs no rounds of its own (it
// keeps waking and waits on); a press still gets its round. Holding waits
// for a round in progress to end.
void HoldGuiStateRounds(bool held);

// Test harness only: asks the thread to stop and waits until it has left
// its loop; true when it did within a minute (or was not running).
bool StopGuiStateThread();

// Rounds run since start; tests wait on it.
extern std::atomic<std::uint64_t> guiStateRounds;
