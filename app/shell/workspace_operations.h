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

  // Scan device and scanner thread, for the page buttons.
  // Scans the recorded frames; moves to the edit page when it succeeds.
  void (*runOfflineScan)() = nullptr;
  // Opens the scan device and starts the scanner thread (the Scan button).
  void (*startScannerThread)() = nullptr;
  // Reopens the device for an object size ("medium", "large").
  void (*switchSizeMode)(const std::string& sizeMode) = nullptr;
  // Reopens the device at a resolution ("1280x720", "640x480").
  void (*switchResolution)(const std::string& resolution) = nullptr;
  // The stop sequence: ends the scan and closes the device.
  void (*stopScanning)() = nullptr;
};

extern WorkspaceOperations workspaceOperations;
