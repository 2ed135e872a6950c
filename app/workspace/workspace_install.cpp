#include "workspace/workspace_install.h"

#include "shell/workspace_operations.h"
#include "workspace/edit_commands.h"
#include "workspace/mesh_history_steps.h"
#include "workspace/render_buffer.h"

void InstallWorkspaceOperations() {
  workspaceOperations.releaseSlotDisplay = &ReleaseSlotDisplay;
  workspaceOperations.executeEditCommand = &ExecuteEditCommand;
  workspaceOperations.redoEditStep = &RedoEditStep;
}
