#pragma once

// Runs a program as a child process: its own work folder and environment,
// stdin from /dev/null, stdout and stderr captured. For tests of the real
// program's start-up and shut-down.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Environment changes for the child: a value sets the variable, nullopt
// removes it.
using EnvironmentChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct ProgramOutcome {
  bool finished = false;  // ended by itself before the time limit
  int exitCode = -1;      // its exit status (-1: killed or died by a signal)
  std::string out;        // stdout
  std::string err;        // stderr
};

// The child's stdin: /dev/null (reads meet the end at once), or a pipe that
// this side keeps open and never writes (reads wait, as on a console nobody
// types into).
enum class ChildStdin { kDevNull, kOpenPipe };

class RunningProgram {
 public:
  RunningProgram(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& folder, const EnvironmentChanges& environment,
                 ChildStdin input = ChildStdin::kDevNull);
  // Kills the program if it still runs.
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  pid_t Pid() const { return pid_; }
  // Waits until the program ends or timeout passes (then kills it).
  ProgramOutcome Wait(std::chrono::milliseconds timeout);
  // What it wrote to stdout so far.
  std::string OutputSoFar() const;

 private:
  pid_t pid_ = -1;
  int stdinPipe_ = -1;  // the pipe's write end with kOpenPipe
  std::string outPath_, errPath_;
};

// Starts the program and waits for it (see RunningProgram).
ProgramOutcome RunProgramToEnd(const std::string& program, const std::vector<std::string>& arguments,
                               const std::string& folder, const EnvironmentChanges& environment,
                               std::chrono::milliseconds timeout = std::chrono::seconds(120));

// "exit 1, stdout: ..., stderr: ..." for failure messages.
std::string Describe(const ProgramOutcome& outcome);
