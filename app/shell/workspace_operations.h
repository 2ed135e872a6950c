#pragma once

#include <string>

// Operations of the workspace (scan device, scanner thread, mesh display,
// tools, history, mesh files) that the shell calls. Links run from the
// workspace to the shell and never back, so the workspace fills this table
// at start (InstallWorkspaceOperations, called by main) and tests may fill
// it with recorders. Cells both sides share live in the shell.
struct WorkspaceOperations {
  // Releases what the display holds for a mesh slot (its render buffer);
  // DeleteAllMeshes calls it for every slot it empties.
  void (*releaseSlotDisplay)(int slot) = nullptr;

  // Scan device and scanner thread (scan pages, window close).
  // Closes and reopens the scan device for an object size / a resolution.
  void (*switchSizeMode)(std::string sizeMode) = nullptr;
  void (*switchResolution)(std::string resolution) = nullptr;
  // Opens the scan device unless open and starts the scanner thread once.
  void (*startScannerThread)() = nullptr;
  // Ends the scanner thread's use of the scan device and closes it.
  void (*stopScanning)() = nullptr;
  // Parks the scanner thread before the window's close handling stops it.
  void (*suspendScannerThread)() = nullptr;
  // Replays the recorded frames of offline3dscan.json into slot 0.
  void (*runOfflineScan)() = nullptr;
};

extern WorkspaceOperations workspaceOperations;
