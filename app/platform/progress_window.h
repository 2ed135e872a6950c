#pragma once

// A window of its own that shows a picture of a long command's progress
// while the main thread is busy (OpenCV's window, served for a moment after
// each picture; the main window's events wait in the message queue). Without
// a display nothing is shown. Main thread only.
#include <string>

namespace platform {

// Shows width x height B, G, R bytes in the window called name (made at the
// first call) and lets it repaint.
void ShowProgressImage(const std::string& name, const unsigned char* bgr, int width, int height);

// Closes the window called name.
void CloseProgressWindow(const std::string& name);

}  // namespace platform
