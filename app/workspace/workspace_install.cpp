#include "workspace/workspace_install.h"

#include "shell/workspace_operations.h"

void InstallWorkspaceOperations() {}
