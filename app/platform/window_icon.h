#pragma once

// The main window's icon (the taskbar and title bar picture).

namespace platform {

// Sets the main window's icon to width x height B,G,R,A pixels (straight
// alpha), top row first. Main thread only; without a window nothing happens.
void SetWindowIcon(const unsigned char* bgra, int width, int height);

}  // namespace platform
