#pragma once

// A lock that lasts as long as the process that takes it: the system
// releases it when the process ends, however it ends (a kill included), so
// it can never lock anybody out after its program is gone.
#include <string>

namespace platform {

enum class ProcessLock {
  kTaken,          // this process holds it until it ends
  kHeldElsewhere,  // another running process holds it
  kUnavailable,    // the file cannot be opened or locked here
};

// Takes an exclusive flock on the regular file at path (made empty when
// missing; an existing one is opened, never changed) and keeps it for the
// rest of the process. Its descriptor is closed at exec, so the programs
// this one starts never hold it. kUnavailable writes the reason into
// *problem.
ProcessLock LockForProcessLifetime(const std::string& path, std::string* problem);

}  // namespace platform
