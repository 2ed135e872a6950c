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

// The wait cursor over every window from a dialog's closing until the main
// loop's pass ends: the step the dialog asked for runs then. Main thread.
void ShowWaitAfterDialog();
// Ends it; the window's own cursor shows again. Called by the main loop at
// the end of every pass, and when the next dialog opens.
void EndWaitAfterDialog();

}  // namespace platform
