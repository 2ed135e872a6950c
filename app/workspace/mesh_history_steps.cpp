#include "workspace/mesh_history_steps.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

#include "platform/dialogs.h"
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

bool HasVertices(TriangleMesh* mesh) {
  int count = 0;
  GetVertexBuffer(mesh, &count);
  return count > 0;
}

void TellHistoryFailure(const char* lead, const std::string& reason, const char* tail) {
  platform::MessageBox(lead + reason + tail, std::string(edit_texts::kHistoryCaption),
                       MB_OK | MB_ICONWARNING);
}

// Bakes slot 0's pose into mesh and writes it. Empty when it was written,
// else why not; a file of that name left from before is removed then, so
// no later step can load a state of another branch in its place. An empty
// mesh is kept by name, with no file (the tgl writer needs a vertex).
std::string WriteSnapshot(TriangleMesh* mesh, const std::string& path) {
  MakeHistoryFolder();
  TransformObject(pObj, 0);
  const std::string name = fs::path(path).filename().string();
  std::error_code ignored;
  if (!HasVertices(mesh)) {
    if (fs::is_regular_file(path, ignored)) fs::remove(path, ignored);
    emptySnapshotNames.insert(name);
    return std::string();
  }
  emptySnapshotNames.erase(name);
  if (ExportFile(path.c_str(), mesh, kExportTgl)) return std::string();
  const std::string reason = GetMeshFileError();
  if (fs::is_regular_file(path, ignored)) fs::remove(path, ignored);
  return reason;
}

// Reads the snapshot at path; null, with why in *reason, when it cannot.
TriangleMesh* ReadSnapshot(const std::string& path, std::string* reason) {
  if (emptySnapshotNames.count(fs::path(path).filename().string()) != 0) {
    // Handed to slot 0, which releases it as any mesh of its own.
    return std::make_unique<TriangleMesh>().release();
  }
  int kind = 0;
  TriangleMesh* mesh = ImportFile(path.c_str(), &kind);
  if (mesh == nullptr) *reason = GetMeshFileError();
  return mesh;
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
  const std::string failure = WriteSnapshot(mesh, path);
  if (failure.empty()) {
    std::cout << edit_texts::kHistoryFileLog << path
              << (HasVertices(mesh) ? "" : edit_texts::kEmptySnapshotLog) << std::endl;
    historyWriteFailureTold = false;
  } else {
    std::cout << edit_texts::kRecordHistoryFailed << std::endl;
    if (!historyWriteFailureTold) {
      TellHistoryFailure(edit_texts::kSnapshotNotWrittenLead, failure, edit_texts::kSnapshotNotWrittenTail);
      historyWriteFailureTold = true;
    }
  }
  ++historyIndex;
  canUndo = canUndo || historyIndex > 1;
  // The states a redo could reach belonged to the edits just undone; after
  // this edit they are gone.
  historyCount = historyIndex;
  isMeshSaved = false;
}

HistoryMark MarkHistory() { return {historyIndex, historyCount, canUndo, isMeshSaved.load()}; }

void WithdrawMeshHistory(const HistoryMark& mark) {
  if (mark.index >= mark.count) {
    const std::string path = SnapshotPath(mark.index);
    std::error_code ignored;
    if (fs::is_regular_file(path, ignored)) fs::remove(path, ignored);
    emptySnapshotNames.erase(fs::path(path).filename().string());
  }
  historyIndex = mark.index;
  historyCount = mark.count;
  canUndo = mark.canUndo;
  isMeshSaved = mark.saved;
}

std::string RecordLastMesh(TriangleMesh* mesh) {
  const std::string failure = WriteSnapshot(mesh, LastSnapshotPath());
  if (!failure.empty()) std::cout << edit_texts::kRecordHistoryFailed << std::endl;
  return failure;
}

void StepBackInHistory() {
  const int from = historyIndex;
  const bool fromNewest = historyCount == historyIndex;
  if (fromNewest) {
    // Without last.tgl the step back would lose the newest edit for good:
    // no redo could bring it back. The mesh stays; only its pose, baked in
    // for the snapshot, needs the display rebuilt.
    const std::string failure = RecordLastMesh(pObj[0]);
    if (!failure.empty()) {
      BuildRenderBuffer(pObj[0], &renderBuffers[0]);
      TellHistoryFailure(edit_texts::kUndoNotWrittenLead, failure, edit_texts::kUndoNotWrittenTail);
      return;
    }
  }
  historyIndex = std::max(from - 1, 0);
  std::cout << edit_texts::kPrevStepLog << historyIndex << std::endl;
  // Read first: slot 0 keeps its mesh unless a snapshot came back.
  std::string failure;
  TriangleMesh* mesh = ReadSnapshot(SnapshotPath(historyIndex), &failure);
  if (mesh == nullptr) {
    // The history stays as it was: the newer snapshots and last.tgl still
    // lead a redo back up to the newest edit.
    historyIndex = from;
    std::cout << edit_texts::kHistoryLoadFailed << std::endl;
    if (fromNewest) BuildRenderBuffer(pObj[0], &renderBuffers[0]);
    TellHistoryFailure(edit_texts::kHistoryNotReadLead, failure, edit_texts::kHistoryNotReadTail);
    return;
  }
  ShowInSlot0(mesh);
  // The saved flag follows the mesh on screen, which no file may hold now.
  isMeshSaved = false;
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
  std::string failure;
  TriangleMesh* mesh = ReadSnapshot(path, &failure);
  if (mesh == nullptr) {
    std::cout << edit_texts::kHistoryLoadFailed << std::endl;
    TellHistoryFailure(edit_texts::kHistoryNotReadLead, failure, edit_texts::kHistoryNotReadTail);
    return;
  }
  historyIndex = next;
  isMeshSaved = false;
  ShowInSlot0(mesh);
}
