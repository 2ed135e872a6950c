#include "page_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workspace_operations.h"

namespace {

std::vector<std::string> workspaceCalls;

// The scan device's operations reach the workspace through its table as it
// stands at each call, so the order of the two installations is free; an
// operation the workspace has not set does nothing.
TEST(PageActions, ScanDeviceOperationsReachTheWorkspaceTableAtEachCall) {
  const WorkspaceOperations saved = workspaceOperations;
  workspaceOperations = WorkspaceOperations{};
  InstallPageActions();
  workspaceCalls.clear();
  pageActions.switchSizeMode("large");
  pageActions.stopScanning();
  EXPECT_TRUE(workspaceCalls.empty());

  workspaceOperations.switchSizeMode = [](const std::string& size) {
    workspaceCalls.push_back("size " + size);
  };
  workspaceOperations.switchResolution = [](const std::string& r) {
    workspaceCalls.push_back("resolution " + r);
  };
  workspaceOperations.runOfflineScan = [] { workspaceCalls.push_back("offline"); };
  workspaceOperations.startScannerThread = [] { workspaceCalls.push_back("start"); };
  workspaceOperations.stopScanning = [] { workspaceCalls.push_back("stop"); };
  pageActions.switchSizeMode("large");
  pageActions.switchResolution("640x480");
  pageActions.runOfflineScan();
  pageActions.startScannerThread();
  pageActions.stopScanning();
  EXPECT_EQ(workspaceCalls,
            (std::vector<std::string>{"size large", "resolution 640x480", "offline", "start", "stop"}));
  workspaceOperations = saved;
  pageActions = PageActions{};
}

}  // namespace
