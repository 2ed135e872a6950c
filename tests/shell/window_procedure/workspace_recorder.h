#pragma once

// A stand-in for the workspace behind the window procedure: each operation it
// calls is logged as one line ("executeEditCommand 13"), and the brush and
// rectangle selections work on a selection array the test can see. Also the
// window procedure's cells back at their start values, and message helpers.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32_constants.h"
#include "shell/input_state.h"
#include "support/mesh_builder.h"
#include "support/view_state_guard.h"

class WorkspaceRecorder {
 public:
  // Installs itself into workspaceOperations (one recorder at a time) and
  // puts the input cells at their start values.
  WorkspaceRecorder();
  // Leaves an empty table.
  ~WorkspaceRecorder();
  WorkspaceRecorder(const WorkspaceRecorder&) = delete;
  WorkspaceRecorder& operator=(const WorkspaceRecorder&) = delete;

  // The calls since the last Take.
  std::vector<std::string> Take();

  // Slot 0's selection bytes, one per triangle. The fake brush at window
  // point (x, y) sets byte x (when there is one) to its value; the fake
  // rectangle sets the bytes from the smaller to the larger x to 1.
  std::vector<unsigned char> selection;
  // What cameraReady answers.
  bool cameraOpen = false;
  // Whether scannerStopped answers true; a fake scanner thread may set it.
  std::atomic<bool> scannerAcknowledged{true};
  // Set by requestScannerStop.
  std::atomic<bool> stopRequested{false};
  // Echo every call on stdout as it happens (for runs in a child process).
  bool echo = false;

  void Log(std::string line);

 private:
  std::vector<std::string> calls_;
};

// The input cells and the view's zoom bookkeeping at their start values.
void ResetInputCells();

// The window procedure with a message as the platform layer delivers it.
void Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
void Press(int x, int y);
void MoveTo(int x, int y);
void Release(int x, int y);
void KeyDown(WPARAM key);
void KeyUp(WPARAM key);
void Command(unsigned id);
// One wheel notch: +1 away from the user, -1 towards.
void WheelNotch(int direction);

// Puts a mesh into slot 0 (MeshNum 1) for the scope; the view state comes
// back afterwards.
class SlotZeroMesh {
 public:
  explicit SlotZeroMesh(const test_support::MeshData& data) : mesh_(test_support::MakeMesh(data)) {
    pObj[0] = mesh_.get();
    MeshNum = 1;
  }
  TriangleMesh* get() const { return mesh_.get(); }

 private:
  ViewStateGuard guard_;
  std::unique_ptr<TriangleMesh> mesh_;
};
