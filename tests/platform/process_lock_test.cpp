#include "platform/process_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/process.h"
#include "support/temp_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Another process takes the lock on path and holds it until it is killed:
// its id, once it holds it (-1 when it could not).
pid_t HolderProcess(const std::string& path) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    // Plain system calls only: this test program may run other threads.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
    const char held = (fd >= 0 && ::flock(fd, LOCK_EX) == 0) ? 1 : 0;
    (void)!::write(ready[1], &held, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char held = 0;
  const bool told = child > 0 && ::read(ready[0], &held, 1) == 1 && held == 1;
  ::close(ready[0]);
  if (child > 0 && !told) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  return told ? child : -1;
}

TEST(ProcessLock, IsRefusedWhileAnotherProcessHoldsItAndFreeOnceThatOneIsKilled) {
  const test_support::TempFolder folder;
  const std::string path = folder.Path("program.lock");
  const pid_t holder = HolderProcess(path);
  ASSERT_GT(holder, 0);
  std::string problem;
  EXPECT_EQ(LockForProcessLifetime(path, &problem), ProcessLock::kHeldElsewhere) << problem;

  // A killed program runs no clean-up: the system alone releases its lock.
  ::kill(holder, SIGKILL);
  ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
  EXPECT_EQ(LockForProcessLifetime(path, &problem), ProcessLock::kTaken) << problem;
  // This process keeps it: a second taking (a second program) is refused.
  EXPECT_EQ(LockForProcessLifetime(path, &problem), ProcessLock::kHeldElsewhere) << problem;
}

// A program started by the lock's holder (the GLB converter) must not hold
// the lock too: it would keep a folder locked after its program is gone.
TEST(ProcessLock, ProgramsTheHolderStartsDoNotHoldIt) {
  const test_support::TempFolder folder;
  const std::string path = folder.Path("program.lock");
  std::string problem;
  ASSERT_EQ(LockForProcessLifetime(path, &problem), ProcessLock::kTaken) << problem;
  // Exit status 3 when any descriptor of the started program names the file.
  const std::string script =
      "for fd in /proc/$$/fd/*; do [ \"$(readlink \"$fd\")\" = \"$1\" ] && exit 3; done; exit 0";
  EXPECT_EQ(RunProgram({"sh", "-c", script, "sh", path}, "", std::chrono::seconds(60)), 0);
}

TEST(ProcessLock, TakesNoLockOnWhatIsNotARegularFile) {
  const test_support::TempFolder folder;
  const struct {
    std::string name;
    void (*make)(const fs::path& path);
  } cases[] = {
      {"a FIFO", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"a folder", [](const fs::path& path) { fs::create_directory(path); }},
      {"a link to a file",
       [](const fs::path& path) {
         test_support::WriteFile(path.string() + ".target", "");
         fs::create_symlink(path.filename().string() + ".target", path);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = folder.Path() / ("lock " + c.name);
    c.make(path);
    std::string problem;
    EXPECT_EQ(LockForProcessLifetime(path.string(), &problem), ProcessLock::kUnavailable);
    EXPECT_EQ(problem.rfind(path.string() + ": ", 0), 0u) << problem;
  }
  std::string problem;
  EXPECT_EQ(LockForProcessLifetime((folder.Path() / "no folder" / "program.lock").string(), &problem),
            ProcessLock::kUnavailable);
  EXPECT_NE(problem.find("No such file or directory"), std::string::npos) << problem;
}

}  // namespace
}  // namespace platform
