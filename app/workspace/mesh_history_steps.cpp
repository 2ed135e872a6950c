#include "workspace/mesh_history_steps.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "shell/input_state.h"
#include "shell/mesh_history.h"
#include "shell/mesh_slots.h"
#include "shell/shell_services.h"
#include "workspace/edit_texts.h"
#include "workspace/render_buffer.h"

namespace fs = std::filesystem;

namespace {

fs::path HistoryFolder() { return fs::path(configFolder) / "tmp"; }

void MakeHistoryFolder() {
  std::error_code error;
  if (fs::is_directory(HistoryFolder(), error)) {
    return;
  }
  if (fs::create_directory(HistoryFolder(), error)) {
    std::cout << edit_texts::kDirectoryCreated << std::flush;
  } else {
    std::cerr << edit_texts::kDirectoryError << error.message() << std::endl;
  }
}

// Bakes slot 0's pose into mesh and writes it; false when the write failed.
bool WriteSnapshot(TriangleMesh* mesh, const std::string& path) {
  MakeHistoryFolder();
  TransformObject(pObj, 0);
  return ExportFile(path.c_str(), mesh, kExportTgl);
}

// Slot 0 takes mesh, a snapshot just read; the mesh it had goes (unless the
// comparison lends it) and its render buffer is rebuilt in the arrays it has.
void ShowInSlot0(TriangleMesh* mesh) {
  ReleaseSlotMesh(0);
  pObj[0] = mesh;
  BuildRenderBuffer(mesh, &renderBuffers[0]);
}

}  // namespace

std::string SnapshotPath(int index) { return (HistoryFolder() / (std::to_string(index) + ".tgl")).string(); }

std::string LastSnapshotPath() { return (HistoryFolder() / "last.tgl").string(); }

void RecordMeshHistory(TriangleMesh* mesh) {
  const std::string path = SnapshotPath(historyIndex);
  if (WriteSnapshot(mesh, path)) {
    std::cout << edit_texts::kHistoryFileLog << path << std::endl;
  } else {
    std::cout << edit_texts::kRecordHistoryFailed << std::endl;
  }
  ++historyIndex;
  canUndo = canUndo || historyIndex > 1;
  // The states a redo could reach belonged to the edits just undone; after
  // this edit they are gone.
  historyCount = historyIndex;
  isMeshSaved = false;
}

void RecordLastMesh(TriangleMesh* mesh) {
  if (!WriteSnapshot(mesh, LastSnapshotPath())) {
    std::cout << edit_texts::kRecordHistoryFailed << std::endl;
  }
  isMeshSaved = false;
}

void StepBackInHistory() {
  if (historyCount == historyIndex) {
    RecordLastMesh(pObj[0]);
  }
  historyIndex = std::max(historyIndex - 1, 0);
  std::cout << edit_texts::kPrevStepLog << historyIndex << std::endl;
  int kind = 0;
  // Read first: slot 0 keeps its mesh unless a snapshot came back.
  TriangleMesh* mesh = ImportFile(SnapshotPath(historyIndex).c_str(), &kind);
  if (mesh == nullptr) {
    std::cout << edit_texts::kHistoryLoadFailed << std::endl;
    ClearMeshHistoryFiles();
    return;
  }
  ShowInSlot0(mesh);
}

void RedoEditStep() {
  if (historyIndex >= historyCount) {
    return;
  }
  const int next = historyIndex + 1;
  std::string path;
  if (next > historyCount - 1) {
    std::cout << edit_texts::kNextStepLastLog << std::endl;
    path = LastSnapshotPath();
  } else {
    std::cout << edit_texts::kNextStepLog << next << std::endl;
    path = SnapshotPath(next);
  }
  int kind = 0;
  TriangleMesh* mesh = ImportFile(path.c_str(), &kind);
  if (mesh == nullptr) {
    std::cout << edit_texts::kRedoLoadFailed << std::endl;
    return;
  }
  historyIndex = next;
  isMeshSaved = false;
  ShowInSlot0(mesh);
}
