#include "workspace/workspace_install.h"

#include "shell/workspace_operations.h"
#include "workspace/render_buffer.h"

void InstallWorkspaceOperations() { workspaceOperations.releaseSlotDisplay = &ReleaseSlotDisplay; }
