#pragma once

// Operations of the workspace (scan device, scanner thread, mesh display,
// tools, history, mesh files) that the shell calls. Links run from the
// workspace to the shell and never back, so the workspace fills this table
// at start (InstallWorkspaceOperations, called by main) and tests may fill
// it with recorders. Cells both sides share live in the shell.
struct WorkspaceOperations {
  // Releases what the display holds for a mesh slot (its render buffer);
  // DeleteAllMeshes calls it for every slot it empties.
  void (*releaseSlotDisplay)(int slot) = nullptr;
};

extern WorkspaceOperations workspaceOperations;
