#pragma once

// Waiting, with a bound, for processes the test did not start itself: the
// helpers a tested program starts, found by the process ids they write.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace test_support {

// The id of a process that has ended (a child that exits at once and is
// reaped), for checks of what is left behind by processes no longer running.
inline pid_t EndedProcessId() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// Whether process pid has ended: gone, or a zombie that its new parent has
// not reaped yet (an orphan's parent in a container may never reap it).
inline bool ProcessEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const size_t nameEnd = line.rfind(')');
  if (nameEnd == std::string::npos || nameEnd + 2 >= line.size()) return true;
  const char state = line[nameEnd + 2];
  return state == 'Z' || state == 'X';
}

// Waits up to bound for process pid to end; true when it did.
inline bool ProcessEndsWithin(pid_t pid, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!ProcessEnded(pid)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Waits up to bound for file to hold a process id ended by a line feed; the
// id, or 0 when none came.
inline pid_t ProcessIdFromFile(const std::string& file, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!text.empty() && text.back() == '\n') return static_cast<pid_t>(std::stol(text));
    if (std::chrono::steady_clock::now() >= deadline) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Ends a process a failed test left running.
inline void KillLeftover(pid_t pid) {
  if (pid > 0) ::kill(pid, SIGKILL);
}

}  // namespace test_support
