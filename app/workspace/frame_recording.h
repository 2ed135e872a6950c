#pragma once

// Recording the open scan device's current frame (the S key) as the three
// files of recorded_frames.h.
#include <atomic>

// Number of the next recorded frame; counts up for the whole run, so later
// scan devices continue the numbering. Written by the scanner thread.
extern std::atomic<unsigned> frameRecordCount;

// Writes the open scan device's grabbed depth, colour and points into
// <workFolder>/tmp (made when missing) as frame frameRecordCount and counts
// it. Logs each file that cannot be written with the C library's error, and
// the done line only when all three were written. Scanner thread; true.
bool ExportCameraFrameFiles();
