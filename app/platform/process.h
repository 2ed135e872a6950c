#pragma once

// Process services: ending at once, detached threads, programs started
// without a shell, the program's folder and the user's language.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Kills the programs RunProgramWithin still waits for (with all they
// started), flushes the C and C++ standard streams and ends the process with
// status at once, without destructors or exit handlers.
[[noreturn]] void ExitProcessNow(int status);

// Runs routine on a new thread that is never joined. What it reads must
// outlive static destruction. An exception escaping routine ends the thread
// with one line on stderr.
void StartDetachedThread(std::function<void()> routine);

// How a program started by RunProgramWithin ended.
struct ProgramEnd {
  enum class Kind {
    kExited,      // it ended by itself; status holds its exit status
    kNotStarted,  // no such program, no argv, or the folder cannot be entered
    kSignalled,   // a signal ended it
    kTimedOut,    // it outlived the time limit and was killed
  };
  Kind kind = Kind::kNotStarted;
  int status = -1;
};

// Runs argv[0] (looked up in PATH) with argv in folder (empty: the current
// one), no shell, and waits up to timeout; a program still running then is
// killed. Blocks the calling thread meanwhile. The program never outlives
// this one: it is killed when the calling thread ends (so also when this
// process dies by a signal, even SIGKILL) and by ExitProcessNow; whatever it
// started itself is killed with it at its end.
ProgramEnd RunProgramWithin(const std::vector<std::string>& argv, const std::string& folder,
                            std::chrono::milliseconds timeout);

// RunProgramWithin's exit status, or -1 when the program could not start,
// died by a signal or was killed at the time limit.
int RunProgram(const std::vector<std::string>& argv, const std::string& folder,
               std::chrono::milliseconds timeout);

// The folder of the running program's file.
std::string ProgramFolder();

// True when the user's language (LC_ALL, else LC_MESSAGES, else LANG) is
// Traditional Chinese (begins with "zh_TW").
bool UiLanguageIsTraditionalChinese();

}  // namespace platform
