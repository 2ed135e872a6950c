#pragma once

// The mouse cursor over the main window.

namespace platform {

enum class CursorShape {
  kArrow,    // the standard arrow
  kSizeAll,  // four arrows: panning
  kWait,     // busy: a blocking command runs
};

// Sets the main window's cursor and applies it before returning, so it shows
// during a command that blocks the main thread. Main thread only; without a
// window nothing happens.
void SetCursorShape(CursorShape shape);

// Sets the main window's cursor to a picture: width x height BGRA pixels,
// the hot spot at (hotX, hotY). Main thread only.
void SetImageCursor(const unsigned char* bgra, int width, int height, int hotX, int hotY);

}  // namespace platform
