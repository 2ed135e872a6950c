#pragma once

// The undo/redo history of slot 0's mesh: snapshots <n>.tgl and last.tgl in
// <configFolder>/tmp. Main thread only.

// Number of the next snapshot: how many steps could be taken back.
extern int historyIndex;
// The largest historyIndex reached since the last clear.
extern int historyCount;
// Set once historyIndex reaches 2; the previous-step button needs it.
extern bool canUndo;

// Resets the counters and deletes every file of the history folder (also
// read-only ones); the folder and any folder inside it stay.
void ClearMeshHistoryFiles();
