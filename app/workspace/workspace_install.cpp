#include "workspace/workspace_install.h"

#include "shell/workspace_operations.h"
#include "workspace/offline_scan.h"
#include "workspace/scan_device.h"
#include "workspace/scanner_thread.h"

void InstallWorkspaceOperations() {
  workspaceOperations.switchSizeMode = &SwitchSizeMode;
  workspaceOperations.switchResolution = &SwitchResolution;
  workspaceOperations.startScannerThread = &StartScannerThread;
  workspaceOperations.stopScanning = &StopScanning;
  workspaceOperations.suspendScannerThread = &SuspendScannerThread;
  workspaceOperations.runOfflineScan = &RunOfflineScan;
}
