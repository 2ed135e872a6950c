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

  // Edit commands and history (the window procedure's commands and keys, the
  // edit page's step buttons): runs an edit command code (0 open, 1 save,
  // 2 step back, 5 brush, 10 delete, 13 fill holes, 16 split, 17 measure).
  void (*executeEditCommand)(int command) = nullptr;
  // One step forward in the history: Ctrl+Y and the next-step button.
  void (*redoEditStep)() = nullptr;
};

extern WorkspaceOperations workspaceOperations;
