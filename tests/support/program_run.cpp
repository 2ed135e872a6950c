/*
 * Starts a child with fork and execve, its stdin from /dev/null or a kept-open pipe and its stdout
 * and stderr sent to temporary capture files, and collects its end. The constructor builds argv
 * and the environment before forking; Wait polls waitpid, kills at the timeout and reads both
 * captures; the destructor kills an unreaped child and removes the files. RunProgramToEnd pairs
 * the two for one-shot runs.
 */
#include "program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string CapturePath(const char* stream) {
  // The process id and a counter shared by all calls keep paths apart: in process 1234 the first
  // object gets program_run_1234_0.out and program_run_1234_1.err.
  static std::atomic<int> counter{0};
  return (std::filesystem::temp_directory_path() /
          ("program_run_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "." + stream))
      .string();
}

// The child's environment: this process's, changed as asked (a later change
// of a name wins).
std::vector<std::string> ChildEnvironment(const EnvironmentChanges& changes) {
  // The range constructor keeps the first of duplicate names; the loop then assigns in order so
  // the last change wins: FOO=1 then FOO=2 gives FOO=2.
  std::map<std::string, std::optional<std::string>> wanted(changes.begin(), changes.end());
  for (const auto& [name, value] : changes) {
    wanted[name] = value;
  }
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    // Inherited entries whose name is changed are dropped, so a nullopt change leaves the variable
    // out entirely.
    if (wanted.count(text.substr(0, text.find('='))) == 0) {
      entries.push_back(text);
    }
  }
  for (const auto& [name, value] : wanted) {
    if (value) {
      entries.push_back(name + "=" + *value);
    }
  }
  return entries;
}

// The pointers point into the strings' buffers: texts must outlive them unchanged, as the
// constructor's vectors do until execve.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& arguments,
                               const std::string& folder, const EnvironmentChanges& environment,
                               ChildStdin input)
    : outPath_(CapturePath("out")), errPath_(CapturePath("err")) {
  // Everything the child needs is made here: after fork it may only make
  // system calls (other threads of a GUI test may hold the allocator's lock).
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp = ChildEnvironment(environment);
  std::vector<char*> args = Pointers(argv);
  std::vector<char*> env = Pointers(envp);
  // Close-on-exec: no other child of this process keeps the pipe open.
  int pipeEnds[2] = {-1, -1};
  // When the pipe cannot be made no child starts: pid_ stays -1 and Wait returns an unfinished
  // outcome with exit -1.
  if (input == ChildStdin::kOpenPipe && ::pipe2(pipeEnds, O_CLOEXEC) != 0) {
    return;
  }
  pid_ = ::fork();
  // The parent keeps only the write end and never writes it, so the child's reads wait instead of
  // meeting end of input.
  if (pid_ != 0) {
    if (pipeEnds[0] >= 0) ::close(pipeEnds[0]);
    stdinPipe_ = pipeEnds[1];
    return;
  }
  // A test that crashes or is killed takes its program along.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  const int in = pipeEnds[0] >= 0 ? pipeEnds[0] : ::open("/dev/null", O_RDONLY);
  const int out = ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Exit 127 marks a child that could not open its streams, enter the folder or exec.
  if (in < 0 || out < 0 || err < 0 || ::chdir(folder.c_str()) != 0) {
    ::_exit(127);
  }
  ::dup2(in, 0);
  ::dup2(out, 1);
  ::dup2(err, 2);
  ::execve(args[0], args.data(), env.data());
  ::_exit(127);
}

RunningProgram::~RunningProgram() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (stdinPipe_ >= 0) ::close(stdinPipe_);
  std::filesystem::remove(outPath_);
  std::filesystem::remove(errPath_);
}

ProgramOutcome RunningProgram::Wait(std::chrono::milliseconds timeout) {
  ProgramOutcome outcome;
  if (pid_ <= 0) {
    return outcome;
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  pid_t done = 0;
  while ((done = ::waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // After the kill, a blocking waitpid reaps the child; its status shows a signal, so exitCode
  // becomes -1.
  if (done == 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
  } else {
    outcome.finished = true;
  }
  // Marks the child reaped, so the destructor and a later Wait leave it alone.
  pid_ = -1;
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = ReadWhole(outPath_);
  outcome.err = ReadWhole(errPath_);
  return outcome;
}

std::string RunningProgram::OutputSoFar() const { return ReadWhole(outPath_); }

ProgramOutcome RunProgramToEnd(const std::string& program, const std::vector<std::string>& arguments,
                               const std::string& folder, const EnvironmentChanges& environment,
                               std::chrono::milliseconds timeout) {
  RunningProgram running(program, arguments, folder, environment);
  return running.Wait(timeout);
}

std::string Describe(const ProgramOutcome& outcome) {
  return std::string(outcome.finished ? "" : "killed at the time limit, ") + "exit " +
         std::to_string(outcome.exitCode) + "\nstdout:\n" + outcome.out + "\nstderr:\n" + outcome.err;
}
