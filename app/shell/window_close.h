#pragma once

// Closing the window (its close button, or WM_CLOSE from the desktop) ends
// the program: the undo history goes, the scanner thread lets go of the scan
// device, the device closes, the process ends. A running scan or an unsaved
// mesh is lost only after the user agreed. Main thread.
#include <chrono>

#include "platform/win32_constants.h"

// How long the close waits for the scanner thread to let go of the scan
// device; a camera stalled inside a frame grab must not hold the close.
constexpr std::chrono::milliseconds kScannerStopBound{2000};

// Asks the scanner thread to stop using the scan device and waits up to
// bound for its acknowledgement. True when it acknowledged (or never ran).
bool StopScannerThread(std::chrono::milliseconds bound);

// Whether closing now loses work: a scan runs, a finished scan's mesh waits
// for the frame that shows it, or a mesh is shown (or waits for that frame)
// whose edits are saved nowhere.
bool CloseLosesWork();

// WM_CLOSE. When it would lose work, asks the home button's question first;
// Cancel returns with the scan, the mesh and the history untouched. Frees
// the scan device only after the scanner thread let go of it; past the
// bound the process ends with the device still open.
void OnClose(WPARAM, LPARAM);
