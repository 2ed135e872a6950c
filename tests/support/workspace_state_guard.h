#pragma once

// The program state of ProgramStateGuard plus the workspace's own cells:
// the recorded frames' count and the offline scan's camera. For test
// programs that link the workspace.
#include <gtest/gtest.h>

#include <cstring>

#include "support/program_state_guard.h"
#include "workspace/frame_recording.h"
#include "workspace/offline_scan.h"

class WorkspaceStateGuard {
 public:
  WorkspaceStateGuard() : frameRecordCount_(frameRecordCount), offlineCameraStatus_(offlineCameraStatus) {
    std::memcpy(offlineDeviceName_, offlineDeviceName, sizeof(offlineDeviceName));
    frameRecordCount = 0;
    offlineCameraStatus = 0;
    offlineDeviceName[0] = '\0';
  }
  ~WorkspaceStateGuard() {
    frameRecordCount = frameRecordCount_;
    offlineCameraStatus = offlineCameraStatus_;
    std::memcpy(offlineDeviceName, offlineDeviceName_, sizeof(offlineDeviceName));
  }
  WorkspaceStateGuard(const WorkspaceStateGuard&) = delete;
  WorkspaceStateGuard& operator=(const WorkspaceStateGuard&) = delete;

 private:
  ProgramStateGuard shell_;
  unsigned frameRecordCount_;
  int offlineCameraStatus_;
  char offlineDeviceName_[sizeof(offlineDeviceName)];
};

// The fixture base of tests that run workspace code: each test starts from
// the start values of the run cells and puts back the program state it
// found.
class WorkspaceStateTest : public testing::Test {
 private:
  WorkspaceStateGuard programState_;
};
