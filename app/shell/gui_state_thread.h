// The layout and hover thread: rounds of RunGuiStateRound about once a
// millisecond, beside the main thread, without locks.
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

// Test harness only: asks the thread to stop and waits until it has left
// its loop; true when it did within a minute (or was not running).
bool StopGuiStateThread();

// Rounds run since start; tests wait on it.
extern std::atomic<std::uint64_t> guiStateRounds;
