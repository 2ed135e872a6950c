#pragma once

// Closing the window (its close button, or the scanner thread after a
// camera failure) ends the program: the undo history goes, the scanner
// thread lets go of the scan device, the device closes, the process ends.
// Main thread.
#include <chrono>

#include "platform/win32_constants.h"

// How long the close waits for the scanner thread to let go of the scan
// device; a camera stalled inside a frame grab must not hold the close.
constexpr std::chrono::milliseconds kScannerStopBound{2000};

// Asks the scanner thread to stop using the scan device and waits up to
// bound for its acknowledgement. True when it acknowledged (or never ran).
bool StopScannerThread(std::chrono::milliseconds bound);

// WM_CLOSE. Frees the scan device only after the scanner thread let go of
// it; past the bound the process ends with the device still open.
void OnClose(WPARAM, LPARAM);
