/*
 * Implements SpawnService twice and keeps one instance in a file-level pointer. RealSpawn passes
 * every call to RunProgramWithin. ScriptedSpawn takes one ScriptedAnswers line per call, either
 * runs the program for real or fabricates a ProgramEnd from the line, and prints the command,
 * folder, timeout and outcome. Spawner installs an instance lazily on first use, unless a test has
 * installed one already.
 */
#include "platform/spawn_service.h"

#include <cstdlib>
#include <iostream>

#include "platform/scripted_answers.h"

namespace platform {
namespace {

class RealSpawn : public SpawnService {
 public:
  ProgramEnd Run(const std::vector<std::string>& argv, const std::string& folder,
                 std::chrono::milliseconds timeout) override {
    return RunProgramWithin(argv, folder, timeout);
  }
};

// Produces the same words the script format uses, so a logged outcome reads like the answer line
// that produced it.
std::string Describe(const ProgramEnd& end) {
  switch (end.kind) {
    case ProgramEnd::Kind::kExited:
      return "exit " + std::to_string(end.status);
    case ProgramEnd::Kind::kSignalled:
      return "signalled";
    case ProgramEnd::Kind::kTimedOut:
      return "timed-out";
    case ProgramEnd::Kind::kNotStarted:
      // kNotStarted, and any value not listed, fall through to "not-started".
      break;
  }
  return "not-started";
}

class ScriptedSpawn : public SpawnService {
 public:
  explicit ScriptedSpawn(std::deque<std::string> answers) : answers_(std::move(answers)) {}

  ProgramEnd Run(const std::vector<std::string>& argv, const std::string& folder,
                 std::chrono::milliseconds timeout) override {
    const std::string answer = answers_.Next();
    ProgramEnd end;
    if (answer == "run") {
      // The "run" answer still counts as consuming one line of the script.
      end = RunProgramWithin(argv, folder, timeout);
    } else if (answer.rfind("exit ", 0) == 0) {
      // The status follows the five-character "exit " prefix. For example, "exit 3" gives
      // {kExited, 3}.
      end = {ProgramEnd::Kind::kExited, std::atoi(answer.c_str() + 5)};
    } else if (answer == "signalled") {
      end.kind = ProgramEnd::Kind::kSignalled;
    } else if (answer == "timed-out") {
      // Any other line, including the empty answer after the script runs out, leaves end as a
      // default-constructed ProgramEnd.
      end.kind = ProgramEnd::Kind::kTimedOut;
    }
    std::string command;
    for (const std::string& arg : argv) {
      // Arguments are joined with single spaces, without quoting.
      command += (command.empty() ? "" : " ") + arg;
    }
    std::cout << "[spawn] " << command << " | " << folder << " | " << timeout.count() << " ms | "
              << Describe(end) << std::endl;
    return end;
  }

 private:
  ScriptedAnswers answers_;
};

// Chosen once (main thread, before other threads start); read from any.
std::unique_ptr<SpawnService> service;

}  // namespace

std::unique_ptr<SpawnService> MakeScriptedSpawn(std::deque<std::string> answers) {
  return std::make_unique<ScriptedSpawn>(std::move(answers));
}

void InstallSpawnService() {
  const char* script = std::getenv(kSpawnScriptVariable);
  if (script == nullptr || *script == '\0') {
    service = std::make_unique<RealSpawn>();
    return;
  }
  std::deque<std::string> answers;
  // A script that cannot be read still installs the scripted service, with whatever lines were
  // read.
  ScriptedAnswers::ReadScript(script, answers);
  service = MakeScriptedSpawn(std::move(answers));
}

void InstallSpawnService(std::unique_ptr<SpawnService> newService) { service = std::move(newService); }

SpawnService& Spawner() {
  if (service == nullptr) {
    // When nothing has been installed yet, the first call chooses the implementation from the
    // environment.
    InstallSpawnService();
  }
  return *service;
}

}  // namespace platform
