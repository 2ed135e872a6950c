#pragma once

// Calls into the workspace's operations table. The program's workspace
// installs every member at start; the shell's own tests fill only the members
// they watch, so a member nobody installed does nothing and answers zero
// (false, null) rather than crashing a shell run without a workspace.
#include <utility>

#include "shell/workspace_operations.h"

template <typename Result, typename... Parameters, typename... Arguments>
Result CallWorkspace(Result (*operation)(Parameters...), Arguments&&... arguments) {
  if (operation == nullptr) {
    return Result();
  }
  return operation(std::forward<Arguments>(arguments)...);
}
