#pragma once

// What the steps of the session share: the running program, its buttons'
// places, where the shots and written files go, the program's work folder,
// and where the session's figures are kept.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "support/program_driver.h"
#include "support/session_screens.h"

namespace session {

struct SessionContext {
  ProgramDriver& program;
  ButtonPlaces places;
  std::filesystem::path shots;       // shots, saved meshes and written files
  std::filesystem::path workFolder;  // the program's own folder
  std::function<void(const std::string&)> figure;
};

// Beside the program driver's bounds: a scan's mesh, an offline scan, a registration.
constexpr std::chrono::seconds kComputeWait{240};

}  // namespace session
