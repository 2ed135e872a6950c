#pragma once

// The undo/redo history of slot 0's mesh: snapshots <n>.tgl and last.tgl in
// <configFolder>/tmp. Main thread only.
#include <set>
#include <string>

// Number of the next snapshot: how many steps could be taken back.
extern int historyIndex;
// The largest historyIndex reached since the last clear.
extern int historyCount;
// Set once historyIndex reaches 2; the previous-step button needs it.
extern bool canUndo;
// Set when the user was told that a snapshot could not be written; further
// failed snapshots say nothing more until one is written or the history is
// cleared, so a full disk does not bring a box with every brush stroke.
extern bool historyWriteFailureTold;
// The snapshots (file names, "3.tgl", "last.tgl") that hold an empty mesh:
// an edit can delete every triangle, and no tgl file can hold a mesh
// without vertices, so such a state is kept here and has no file.
extern std::set<std::string> emptySnapshotNames;

// Resets the counters, historyWriteFailureTold and emptySnapshotNames, and
// deletes from the history folder what the history writes there and nothing
// else: its snapshots <n>.tgl (n as the history numbers them: no sign, no
// leading zero) and last.tgl, read-only ones too (a link of such a name goes
// itself, never what it leads to), and what saves of those names left when
// their process ended part-way. Every other file, link or folder stays.
void ClearMeshHistoryFiles();
