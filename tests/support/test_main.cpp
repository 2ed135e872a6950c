// Every test program's main. The tests run in a child process, and this one
// fails the program when the child ends before its tests have run through.
// Code under test may end the process at once (the window's close, a
// start-up failure): inside a test that did not expect it, the program would
// otherwise end with that code's status 0, every test after it unreported,
// and ctest would count the test as passed. A debugger follows the tests
// with `set follow-fork-mode child`.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Mapped shared before the fork: the child's main thread writes it (gtest's
// events), this process reads it once the child has ended. A process a test
// forks shares it too; should one run on into gtest, its writes are ignored.
struct Progress {
  pid_t tests;            // the child that runs the tests
  char runningTest[512];  // "Suite.Name" while a test runs, empty between tests
  int ranThrough;         // 1 once the tests returned to main

  bool Mine() const { return getpid() == tests; }
};

class ProgressListener : public testing::EmptyTestEventListener {
 public:
  explicit ProgressListener(Progress* progress) : progress_(progress) {}
  void OnTestStart(const testing::TestInfo& test) override {
    if (!progress_->Mine()) return;
    std::snprintf(progress_->runningTest, sizeof progress_->runningTest, "%s.%s", test.test_suite_name(),
                  test.name());
  }
  void OnTestEnd(const testing::TestInfo&) override {
    if (progress_->Mine()) progress_->runningTest[0] = '\0';
  }

 private:
  Progress* progress_;
};

int RunTests(int argc, char** argv, Progress* progress) {
  testing::InitGoogleMock(&argc, argv);
  if (progress != nullptr) {
    testing::UnitTest::GetInstance()->listeners().Append(new ProgressListener(progress));
  }
  const int status = RUN_ALL_TESTS();
  if (progress != nullptr && progress->Mine()) progress->ranThrough = 1;
  return status;
}

// A death test that gtest runs in a program started anew is that program's
// whole run, and its end is the death test's outcome.
bool RunsOneDeathTest(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0) return true;
  }
  return false;
}

const char* Where(const Progress& progress) {
  return progress.runningTest[0] != '\0' ? progress.runningTest : "no test (between tests)";
}

}  // namespace

int main(int argc, char** argv) {
  if (RunsOneDeathTest(argc, argv)) return RunTests(argc, argv, nullptr);
  void* const shared =
      mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    std::perror("test main: no shared page for the tests' progress");
    return 1;
  }
  Progress* const progress = new (shared) Progress{};
  std::fflush(nullptr);
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("test main: cannot start the tests' process");
    return 1;
  }
  if (child == 0) {
    // The tests never outlive this program (ctest's time limit kills it).
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(1);
    progress->tests = getpid();
    return RunTests(argc, argv, progress);
  }
  int status = 0;
  pid_t ended;
  while ((ended = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
  }
  if (ended != child) {
    std::perror("test main: lost the tests' process");
    return 1;
  }
  if (WIFEXITED(status) && progress->ranThrough == 1) return WEXITSTATUS(status);
  if (WIFEXITED(status)) {
    std::fprintf(stderr, "\nThe test program ended with status %d in %s before its tests ran through\n",
                 WEXITSTATUS(status), Where(*progress));
    return WEXITSTATUS(status) != 0 ? WEXITSTATUS(status) : 1;
  }
  const int signal = WTERMSIG(status);
  std::fprintf(stderr, "\nThe test program was ended by signal %d (%s) in %s\n", signal, strsignal(signal),
               Where(*progress));
  // Ended by the same signal, so ctest reports the crash as such; the
  // child has already left its core, if any.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  return 128 + signal;
}
