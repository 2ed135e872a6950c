#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <thread>

extern char** environ;

namespace platform {

void ExitProcessNow(int status) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  _exit(status);
}

void StartDetachedThread(std::function<void()> routine) {
  std::thread([routine = std::move(routine)] {
    // An exception must not leave a thread (that would end the process
    // without a word): it ends this thread with one line.
    try {
      routine();
    } catch (const std::exception& error) {
      std::cerr << "thread ended by an exception: " << error.what() << std::endl;
    } catch (...) {
      std::cerr << "thread ended by an exception" << std::endl;
    }
  }).detach();
}

ProgramEnd RunProgramWithin(const std::vector<std::string>& argv, const std::string& folder,
                            std::chrono::milliseconds timeout) {
  using Kind = ProgramEnd::Kind;
  if (argv.empty()) {
    return {Kind::kNotStarted, -1};
  }
  std::vector<char*> args;
  for (const std::string& arg : argv) {
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  }
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    return {Kind::kNotStarted, -1};
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return {Kind::kTimedOut, -1};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? ProgramEnd{Kind::kExited, WEXITSTATUS(status)}
                           : ProgramEnd{Kind::kSignalled, -1};
}

int RunProgram(const std::vector<std::string>& argv, const std::string& folder,
               std::chrono::milliseconds timeout) {
  const ProgramEnd end = RunProgramWithin(argv, folder, timeout);
  return end.kind == ProgramEnd::Kind::kExited ? end.status : -1;
}

std::string ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : program.parent_path().string();
}

bool UiLanguageIsTraditionalChinese() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      return std::string(value).rfind("zh_TW", 0) == 0;
    }
  }
  return false;
}

}  // namespace platform
