#pragma once

// The steps of the undo/redo history of slot 0's mesh: snapshots before each
// edit, the step back and the redo. The counters and the clearing live in
// shell/mesh_history.h. Main thread only.
#include <string>

#include "tarvel3d.h"

// <configFolder>/tmp/<index>.tgl and <configFolder>/tmp/last.tgl.
std::string SnapshotPath(int index);
std::string LastSnapshotPath();

// Bakes slot 0's pose into mesh (slot 0's mesh) and writes it as snapshot
// historyIndex, then advances historyIndex (also when the write failed: the
// step back to it then finds no snapshot). A new edit ends any redo branch:
// historyCount becomes historyIndex. Clears isMeshSaved. A failed write is
// logged and told in a box, once until a snapshot is written again. An
// empty mesh (every triangle deleted) is a state like any other: kept
// without a file (see emptySnapshotNames), never a failure.
void RecordMeshHistory(TriangleMesh* mesh);

// The history's counters and the saved flag as an edit found them.
struct HistoryMark {
  int index;
  int count;
  bool canUndo;
  bool saved;
};
HistoryMark MarkHistory();

// Takes back the step RecordMeshHistory recorded since mark, for an edit
// that then changed nothing: the counters and the saved flag are as they
// were (a redo branch stays), and a snapshot file no step could reach
// before is removed. A snapshot written over one of the redo branch holds
// the mesh that branch's step shows, which the edit left as it was.
void WithdrawMeshHistory(const HistoryMark& mark);

// Bakes slot 0's pose into mesh and writes it as last.tgl, the state a redo
// returns to after the newest edit. Returns empty, or why it could not be
// written (logged). The saved flag stays: the mesh on screen is the same.
std::string RecordLastMesh(TriangleMesh* mesh);

// One step back (edit command 2): from the newest state last.tgl is written
// first, and when it cannot be, the step back does not happen (the newest
// edit could never be redone): slot 0's mesh stays and a box says why. Then
// slot 0 gets the snapshot before the last edit and counts as unsaved. A
// snapshot that cannot be read changes nothing but the display of a pose
// baked in for last.tgl: slot 0's mesh, the index, the saved flag and every
// snapshot stay, so a redo still reaches the newest edit; one log line and a
// box say why.
void StepBackInHistory();

// One step forward again (Ctrl+Y, the next-step button), while historyIndex
// < historyCount; the mesh it brings counts as unsaved. A snapshot that
// cannot be read changes nothing (neither the index nor isMeshSaved) but one
// log line and a box.
void RedoEditStep();
