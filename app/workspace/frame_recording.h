#pragma once

// Recording the open scan device's current frame (the S key) as the three
// files of recorded_frames.h.
#include <atomic>

// Number of the next recorded frame; counts up for the whole run, so later
// scan devices continue the numbering. Written by the scanner thread.
extern std::atomic<unsigned> frameRecordCount;

// Writes the open scan device's grabbed depth, colour and points into
// <workFolder>/tmp (made when missing) as frame frameRecordCount and counts
// it. While the run has recorded no frame (frameRecordCount 0), what an
// earlier run recorded there goes first (the regular files named as frame
// files, nothing else), so the folder never holds two recordings; a file
// that cannot be removed fails the frame as a write does. Only regular
// files are written, and none is waited for: a FIFO or another special
// file in a frame file's place is refused at once. A file that cannot be
// written (a full disk, not a regular file) is logged with the reason, the
// frame's files are removed, the number stays for the next recording, and
// a box tells the user why, shown by the main thread while this thread
// goes on; one box at a time, later failures while it is up are only
// logged. Scanner thread; whether the frame was recorded.
bool ExportCameraFrameFiles();

// Whether the box of a failed recording is up or on its way, so that a
// failure now would only be logged. False again once the box's own thread
// has had the user's answer. Any thread.
bool RecordingBoxIsUp();
