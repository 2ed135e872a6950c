/*
 * Runs a test body in a forked child whose stdout goes to one pipe and whose returned string, or
 * exception text, goes to a second pipe. The exit code is 0 when the body ran through, 2 when it
 * threw, or 3 when a leak was found. The parent polls both pipes until each closes or the deadline
 * passes, kills the child on timeout, then reaps it with waitpid. Describe formats the outcome for
 * a failure message.
 */
#include "support/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <iostream>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Stops silently on an error or a zero-byte write, so the parent may read a shortened result.
void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += size_t(n);
  }
}

[[noreturn]] void RunChild(const std::function<std::string()>& body, int logFd, int resultFd,
                           bool checkLeaks) {
  dup2(logFd, STDOUT_FILENO);
  close(logFd);
  int code = 0;
  std::string result;
  try {
    result = body();
  } catch (const std::exception& e) {
    result = std::string("exception: ") + e.what();
    code = 2;
  } catch (...) {
    result = "exception: unknown";
    code = 2;
  }
  // _exit flushes no stdio buffers, so both the C++ and the C stream are flushed here or their log
  // output is lost.
  std::cout.flush();
  std::fflush(stdout);
#if defined(__SANITIZE_ADDRESS__)
  // The leak check runs only after a clean run, so a throw keeps code 2.
  if (code == 0 && checkLeaks && __lsan_do_recoverable_leak_check() != 0) code = 3;
#else
  (void)checkLeaks;
#endif
  WriteAll(resultFd, result);
  close(resultFd);
  _exit(code);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// OpenNI2 keeps process-wide state for as long as it is loaded and never
// frees it; that is not ours to free.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libOpenNI2.so\n";
}
#endif

#if defined(__SANITIZE_THREAD__)
// OpenNI2 is not built for ThreadSanitizer and takes its own locks in
// differing orders between initialise and shutdown; only our code is judged.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
  return "race:libOpenNI2.so\ndeadlock:libOpenNI2.so\nmutex:libOpenNI2.so\n";
}
#endif

ChildOutcome RunInChild(const std::function<std::string()>& body, std::chrono::milliseconds timeout,
                        bool checkLeaks) {
  ChildOutcome outcome;
  int logPipe[2], resultPipe[2];
  if (pipe(logPipe) != 0 || pipe(resultPipe) != 0) return outcome;
  // Flushing before fork keeps buffered parent output from being copied into the child and written
  // twice.
  std::cout.flush();
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    close(logPipe[0]);
    close(resultPipe[0]);
    RunChild(body, logPipe[1], resultPipe[1], checkLeaks);
  }
  // With its write ends closed here, the parent sees end of file once the child closes or exits.
  close(logPipe[1]);
  close(resultPipe[1]);

  const auto deadline = std::chrono::steady_clock::now() + timeout;
  pollfd fds[2] = {{logPipe[0], POLLIN, 0}, {resultPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&outcome.log, &outcome.result};
  int open = 2;
  bool timedOut = false;
  while (open > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    if (poll(fds, 2, int(left.count())) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      // End of file or an error closes that pipe; poll ignores an fd of -1.
      if (n > 0) {
        sinks[i]->append(buffer, size_t(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  if (timedOut) kill(child, SIGKILL);
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A timeout or a death by signal leaves finished false; a signal also leaves exitCode at -1.
  outcome.finished = !timedOut && WIFEXITED(status);
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

std::string Describe(const ChildOutcome& outcome) {
  return "finished=" + std::to_string(outcome.finished) + " exit=" + std::to_string(outcome.exitCode) +
         "\nresult: " + outcome.result + "\nlog:\n" + outcome.log;
}
