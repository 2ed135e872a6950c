#pragma once

// The connection to the display and the one Qt application object.

namespace platform {

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// Connects to the X display named by DISPLAY and, when it answers, makes the
// process's one Qt application (high-DPI scaling off, LC_NUMERIC "C" after
// it, as OpenCV's windows share it). Qt aborts the process when it finds no
// display, so the display is probed first. Call once, first thing in main,
// before any thread starts; false without a display (the program then runs
// without windows, its boxes logged). argc and argv must outlive the process.
bool OpenDisplay(int& argc, char** argv);

// Whether OpenDisplay found a display.
bool HasDisplay();

// The primary screen's geometry (the desktop); {0, 0, 0, 0} without display.
Rect DesktopRect();

// Makes a pending cursor or window change take effect on the server at once,
// so it shows even while the main thread then blocks.
void SyncDisplay();

}  // namespace platform
