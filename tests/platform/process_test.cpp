/*
 * Checks the process helpers: ExitProcessNow, RunProgram and RunProgramWithin,
 * StartDetachedThread, the UI language check and ProgramFolder. Tests that must watch a process
 * end or die fork a child, read its output through a pipe and reap it with waitpid. The RunProgram
 * fixture gives each test a scratch folder named after the test process id and removes it
 * afterwards. Started shells write the ids of processes they leave running into files, and the
 * support helpers wait on those ids.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "support/process_end.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(ExitProcessNow, FlushesBufferedOutputAndEndsWithTheStatus) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(pipeEnds[1], 1);
    // Both stdio and iostream output are still buffered at this point; the exact text the parent
    // reads shows ExitProcessNow flushed both before the process ended.
    std::printf("from printf ");
    std::cout << "from cout";
    ExitProcessNow(3);
  }
  ::close(pipeEnds[1]);
  std::string output;
  char buffer[256];
  ssize_t got;
  // Reads until end of file, which comes only once every write end is closed. The parent closed
  // its own copy first; without that, this loop would never end.
  while ((got = ::read(pipeEnds[0], buffer, sizeof(buffer))) > 0) {
    output.append(buffer, static_cast<size_t>(got));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(output, "from printf from cout");
}

class RunProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps the folders of test programs running at the same time apart.
    folder_ = fs::temp_directory_path() / ("run_program_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(RunProgramTest, ReportsTheExitStatus) {
  EXPECT_EQ(RunProgram({"true"}, "", std::chrono::seconds(60)), 0);
  EXPECT_EQ(RunProgram({"sh", "-c", "exit 7"}, "", std::chrono::seconds(60)), 7);
  // -1 stands for both a program that cannot be found and an empty argument list; neither yields
  // an exit status.
  EXPECT_EQ(RunProgram({"no-such-program-here"}, "", std::chrono::seconds(60)), -1);
  EXPECT_EQ(RunProgram({}, "", std::chrono::seconds(60)), -1);
}

TEST_F(RunProgramTest, RunsInTheFolderWithArgumentsTakenLiterally) {
  // A file name with shell syntax must reach the program as one argument.
  const std::string name = "out; touch injected";
  // Had the name gone through a shell, the semicolon would have run a second touch and created a
  // file named injected.
  EXPECT_EQ(RunProgram({"touch", name}, folder_.string(), std::chrono::seconds(60)), 0);
  EXPECT_TRUE(fs::exists(folder_ / name));
  EXPECT_FALSE(fs::exists(folder_ / "injected"));
}

TEST_F(RunProgramTest, KillsAProgramThatOutlivesTheTimeLimit) {
  const auto start = std::chrono::steady_clock::now();
  // The 100 ms limit ends the sleep long before its 600 s; a killed program reports -1, and the
  // 300 s bound shows the call did not wait for the sleep to finish.
  EXPECT_EQ(RunProgram({"sleep", "600"}, "", std::chrono::milliseconds(100)), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(300));
}

// Far beyond what ending a process takes.
constexpr std::chrono::seconds kEndBound(60);

// Nothing a started program leaves running outlives its end: here a shell
// that puts a sleep into the background and exits.
TEST_F(RunProgramTest, WhatTheProgramStartedEndsWithIt) {
  const std::string pidFile = (folder_ / "sleep.pid").string();
  // The shell exits at once with status 0 after writing the background sleep's id; that sleep is
  // what must not outlive the run.
  EXPECT_EQ(RunProgram({"sh", "-c", "sleep 600 & echo $! > '" + pidFile + "'"}, "", std::chrono::minutes(5)),
            0);
  const pid_t sleeper = test_support::ProcessIdFromFile(pidFile, std::chrono::seconds(0));
  ASSERT_GT(sleeper, 0);
  EXPECT_TRUE(test_support::ProcessEndsWithin(sleeper, kEndBound));
  test_support::KillLeftover(sleeper);
}

// A program that waits for a converter which never ends is ended from
// outside (SIGTERM, SIGKILL) or ends itself (ExitProcessNow, with the wait
// on another thread): the converter and what it started go with it.
TEST_F(RunProgramTest, StartedProgramsDieWithTheProgram) {
  const struct {
    const char* name;
    int signal;  // 0: the program calls ExitProcessNow
    const char* command;
  } cases[] = {
      {"sigterm", SIGTERM, "echo $$ > \"$0\"; exec sleep 600"},
      {"sigkill", SIGKILL, "echo $$ > \"$0\"; exec sleep 600"},
      {"exit", 0, "sleep 600 & echo $! > \"$0\"; wait"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pidFile = (folder_ / (std::string(c.name) + ".pid")).string();
    // The pid file reaches the shell as $0. Each command writes the id of the process that stays
    // running: either the shell itself before exec turns it into the sleep, or the background
    // sleep.
    const std::vector<std::string> argv = {"sh", "-c", c.command, pidFile};
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
      if (c.signal == 0) {
        // The wait runs on a detached thread, which leaves the main thread free to call
        // ExitProcessNow while the converter is still running.
        std::thread([&argv] { RunProgramWithin(argv, "", std::chrono::minutes(10)); }).detach();
        // Returns once the converter has written its id, so the exit happens only after the
        // converter has surely started.
        test_support::ProcessIdFromFile(pidFile, std::chrono::minutes(5));
        ExitProcessNow(0);
      }
      RunProgramWithin(argv, "", std::chrono::minutes(10));
      ::_exit(0);
    }
    const pid_t converter = test_support::ProcessIdFromFile(pidFile, std::chrono::minutes(5));
    // In the exit case no signal is sent, because the program ends itself.
    if (c.signal != 0) ::kill(program, c.signal);
    const bool programEnded = test_support::ProcessEndsWithin(program, kEndBound);
    // A program that did not end is killed so that waitpid below cannot block the test forever.
    if (!programEnded) ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
    // The check comes only after the program is reaped, so a failed assertion cannot leave the
    // program running.
    ASSERT_GT(converter, 0);
    EXPECT_TRUE(programEnded);
    EXPECT_TRUE(test_support::ProcessEndsWithin(converter, kEndBound));
    test_support::KillLeftover(converter);
  }
}

TEST(StartDetachedThread, RunsTheRoutine) {
  std::mutex mutex;
  std::condition_variable changed;
  bool ran = false;
  StartDetachedThread([&] {
    std::lock_guard<std::mutex> lock(mutex);
    ran = true;
    changed.notify_all();
  });
  std::unique_lock<std::mutex> lock(mutex);
  // The predicate handles a routine that finished before the wait began, as well as spurious
  // wakeups; the five-minute limit only bounds a failing run.
  EXPECT_TRUE(changed.wait_for(lock, std::chrono::minutes(5), [&] { return ran; }));
}

TEST(StartDetachedThread, AnEscapingExceptionEndsTheThreadWithOneLine) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(pipeEnds[1], 2);
    // The child's stderr was redirected to the pipe, so the parent reads the line written when the
    // thread's exception escapes.
    StartDetachedThread([] { throw std::runtime_error("camera gone"); });
    for (;;) {
      ::pause();  // the process lives on; the parent ends it
    }
  }
  ::close(pipeEnds[1]);
  std::string log;
  pollfd readable{pipeEnds[0], POLLIN, 0};
  char buffer[256];
  // Reads until a whole line has arrived, and gives up if five minutes pass with nothing to read
  // or the pipe reaches its end.
  while (log.find('\n') == std::string::npos && ::poll(&readable, 1, 5 * 60 * 1000) > 0) {
    const ssize_t got = ::read(pipeEnds[0], buffer, sizeof(buffer));
    if (got <= 0) {
      break;
    }
    log.append(buffer, static_cast<size_t>(got));
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(pipeEnds[0]);
  EXPECT_EQ(log, "thread ended by an exception: camera gone\n");
  // Had the escaping exception ended the whole process, the child would have exited or died of
  // some other cause before the parent's SIGKILL reached it.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL) << "the process outlived the thread";
}

TEST(UiLanguage, TraditionalChineseWhenTheFirstSetVariableSaysZhTw) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    bool chinese;
  };
  // Each case sets or clears LC_ALL, LC_MESSAGES and LANG in that order of precedence. The first
  // one holding a non-empty value decides, and only a zh_TW value counts, with or without an
  // encoding. Empty strings count as unset, so in the case with the first two empty, LANG decides.
  const Case cases[] = {
      {nullptr, nullptr, "zh_TW.UTF-8", true},
      {nullptr, nullptr, "en_US.UTF-8", false},
      {nullptr, nullptr, "zh_CN.UTF-8", false},
      {nullptr, "zh_TW.UTF-8", "en_US.UTF-8", true},
      {"en_US.UTF-8", "zh_TW.UTF-8", "zh_TW.UTF-8", false},
      {"zh_TW", nullptr, nullptr, true},
      {"", "", "zh_TW.Big5", true},
      {nullptr, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    const char* values[] = {c.all, c.messages, c.lang};
    // All three variables are set or cleared on every case, so no value from an earlier case or
    // from the starting environment leaks into the next.
    for (int i = 0; i < 3; ++i) {
      if (values[i] != nullptr) {
        ::setenv(names[i], values[i], 1);
      } else {
        ::unsetenv(names[i]);
      }
    }
    EXPECT_EQ(UiLanguageIsTraditionalChinese(), c.chinese)
        << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
  }
}

TEST(ProgramFolder, IsTheFolderOfTheTestProgram) {
  // The test program is named test_platform, so finding that file there shows ProgramFolder names
  // the folder of the running executable.
  EXPECT_TRUE(fs::exists(fs::path(ProgramFolder()) / "test_platform"));
}

}  // namespace
}  // namespace platform
