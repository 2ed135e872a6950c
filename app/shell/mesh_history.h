#pragma once

// The undo/redo history of slot 0's mesh: snapshots <n>.tgl and last.tgl in
// <configFolder>/tmp. Main thread only.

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

// Resets the counters (and historyWriteFailureTold) and deletes every file of the history folder (also
// read-only ones); the folder and any folder inside it stay.
void ClearMeshHistoryFiles();
