#pragma once

// Starting a helper program (the GLB converter) and waiting for its end,
// behind one interface with two implementations chosen once at start-up: the
// real one (RunProgramWithin: an argument vector, no shell, a bounded wait,
// a program that dies with this one)
// and a scripted one for tests, whose answers come in order from the file
// TARVEL_SPAWN_SCRIPT names or from the test itself. The scripted one prints
// one line on stdout per call.
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/process.h"

namespace platform {

class SpawnService {
 public:
  virtual ~SpawnService() = default;
  // Runs argv (argv[0] looked up in PATH) in folder and waits up to timeout
  // for its end; a program still running then is killed. Blocks the caller.
  virtual ProgramEnd Run(const std::vector<std::string>& argv, const std::string& folder,
                         std::chrono::milliseconds timeout) = 0;
};

// The environment variable naming the scripted service's answer file: one
// answer per line, taken in order: "exit <status>", "not-started",
// "signalled", "timed-out", or "run" (runs the program for real); a call
// past the last line answers "not-started".
constexpr const char* kSpawnScriptVariable = "TARVEL_SPAWN_SCRIPT";

// Chooses the implementation once: scripted when TARVEL_SPAWN_SCRIPT is set,
// else the real one.
void InstallSpawnService();
// Installs a given implementation (tests).
void InstallSpawnService(std::unique_ptr<SpawnService> service);
// The installed implementation (InstallSpawnService() on first use).
SpawnService& Spawner();

// The scripted service over answers in the format above.
std::unique_ptr<SpawnService> MakeScriptedSpawn(std::deque<std::string> answers);

}  // namespace platform
