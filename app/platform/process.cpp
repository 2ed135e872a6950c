#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <new>
#include <set>
#include <thread>

extern char** environ;

namespace platform {

namespace {

// Programs started by RunProgramWithin that still run, by process group
// (each is the leader of its own). Written by the threads that start and
// reap them, read by ExitProcessNow, all under mutex. Never destroyed, so a
// thread still waiting for its program when the process exits finds it.
struct RunningPrograms {
  std::mutex mutex;
  std::set<pid_t> groups;
};

RunningPrograms& Running() {
  static RunningPrograms* const running = new RunningPrograms;
  return *running;
}

void KillProgramGroup(pid_t group) { ::kill(-group, SIGKILL); }

// The file that execve runs for name: name itself when it holds a '/', else
// the first executable regular file of that name in PATH; empty when none.
std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = end > start ? folders.substr(start, end - start) : ".";
    const std::string candidate = folder + "/" + name;
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return "";
}

// The child's side between fork and exec: only async-signal-safe calls. It
// leads a process group of its own, so that a kill reaches whatever it
// starts in turn, and it gets SIGKILL when the thread that started it ends,
// which also happens when this program dies by any signal: a converter that
// never ends cannot outlive the program. Had the parent died before prctl,
// the child exits at once. Any failure is written to report as an errno.
[[noreturn]] void StartChild(const char* file, char* const* args, const char* folder, pid_t parent,
                             int report) {
  int error = 0;
  if (::setpgid(0, 0) != 0 || ::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
    error = errno;
  } else if (::getppid() != parent) {
    _exit(127);
  } else if (*folder != '\0' && ::chdir(folder) != 0) {
    error = errno;
  } else {
    ::execve(file, args, environ);
    error = errno;
  }
  while (::write(report, &error, sizeof error) < 0 && errno == EINTR) {
  }
  _exit(127);
}

// Whether the child reached execve: its report pipe closes at exec without a
// word, or carries the errno of the step that failed.
bool ChildExecuted(int report) {
  int error = 0;
  ssize_t got;
  while ((got = ::read(report, &error, sizeof error)) < 0 && errno == EINTR) {
  }
  return got == 0;
}

}  // namespace

void ExitProcessNow(int status) {
  {
    std::lock_guard<std::mutex> lock(Running().mutex);
    for (const pid_t group : Running().groups) {
      KillProgramGroup(group);
    }
  }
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
  // Everything the child needs is made before the fork: between fork and
  // exec a child of a threaded program may not allocate.
  const std::string file = FindProgram(argv[0]);
  if (file.empty()) {
    return {Kind::kNotStarted, -1};
  }
  std::vector<char*> args;
  for (const std::string& arg : argv) {
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    return {Kind::kNotStarted, -1};
  }
  const pid_t parent = ::getpid();
  pid_t child;
  {
    // Registered before ExitProcessNow can look, so it never misses one.
    std::lock_guard<std::mutex> lock(Running().mutex);
    child = ::fork();
    if (child == 0) {
      StartChild(file.c_str(), args.data(), folder.c_str(), parent, report[1]);
    }
    if (child > 0) {
      // Without memory for the entry the program still dies with this
      // process; only ExitProcessNow's kill of its group is lost.
      try {
        Running().groups.insert(child);
      } catch (const std::bad_alloc&) {
      }
    }
  }
  ::close(report[1]);
  const bool executed = child > 0 && ChildExecuted(report[0]);
  ::close(report[0]);
  if (child < 0) {
    return {Kind::kNotStarted, -1};
  }
  // Taken out of the list while the child's process id (and so its group's)
  // is still held by the child, before it is reaped.
  const auto forget = [child] {
    std::lock_guard<std::mutex> lock(Running().mutex);
    Running().groups.erase(child);
  };
  int status = 0;
  if (!executed) {
    forget();
    ::waitpid(child, &status, 0);
    return {Kind::kNotStarted, -1};
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  siginfo_t ended{};
  // WNOWAIT leaves the ended child unreaped, so its group can still be
  // named safely below.
  while (::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         ended.si_pid == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      KillProgramGroup(child);
      forget();
      ::waitpid(child, &status, 0);
      return {Kind::kTimedOut, -1};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // What the program left running in its group goes with it.
  KillProgramGroup(child);
  forget();
  if (::waitpid(child, &status, 0) != child) {
    return {Kind::kSignalled, -1};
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
