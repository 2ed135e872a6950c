#include "window_close.h"

#include <exception>
#include <iostream>
#include <thread>

#include "input_state.h"
#include "mesh_history.h"
#include "scan_cells.h"
#include "startup.h"
#include "tarvel3d/view_state.h"
#include "unsaved_mesh_question.h"
#include "workspace_calls.h"

namespace {

constexpr std::chrono::milliseconds kStopPollInterval{1};

}  // namespace

bool StopScannerThread(std::chrono::milliseconds bound) {
  if (workspaceOperations.scannerStopped == nullptr) return true;  // no scanner thread to ask
  CallWorkspace(workspaceOperations.requestScannerStop);
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!workspaceOperations.scannerStopped()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kStopPollInterval);
  }
  return true;
}

// A close dispatched before the frame that takes a new mesh in must count
// that mesh: a finished live scan's waits in finishedScanMesh, and an
// offline scan's sits in slot 0 while MeshNum still counts the slots as
// they were.
bool CloseLosesWork() {
  const bool meshShown = MeshNum > 0 || hasNewMesh.load();
  return isScanning.load() || finishedScanMesh.load() != nullptr || (meshShown && !isMeshSaved.load());
}

namespace {

// The close's end: the history goes, the scanner thread and the device let
// go, the process ends. Nothing of it may return into the program, an
// exception no more than a normal return: a program running on without its
// history would lose the steps back of the mesh it shows.
void EndProgram() {
  try {
    ClearMeshHistoryFiles();
    if (!StopScannerThread(kScannerStopBound)) {
      std::cout << "Scanner thread did not stop within " << kScannerStopBound.count()
                << " ms; closing without releasing the scan device" << std::endl;
      TerminateSelf(0);
    }
    if (CallWorkspace(workspaceOperations.cameraReady)) {
      CallWorkspace(workspaceOperations.stopScanning);
    }
  } catch (const std::exception& error) {
    std::cout << "Closing: " << error.what() << std::endl;
  } catch (...) {
    std::cout << "Closing: unknown exception" << std::endl;
  }
  TerminateSelf(0);
}

}  // namespace

void OnClose(WPARAM, LPARAM) {
  if (CloseLosesWork() && !AskToLeaveUnsavedMesh()) return;
  EndProgram();
}
