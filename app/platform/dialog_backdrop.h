#pragma once

// What the main window shows while a modal dialog runs. The main loop draws
// no frame then, and X leaves whatever a closed dialog, menu, completer or
// combo list drew over the window until the window draws again. So the
// frame on the screen is kept when a dialog opens, put back whenever part
// of the window is uncovered, and once more as the dialog closes, before
// the caller's next step (a conversion, a registration, a load) blocks the
// main thread; the wait cursor then shows until the main loop's pass ends.
// Platform-internal; main thread.

namespace platform {

// Lives for the time of one modal dialog, menu or box. Nested ones share
// the outermost one's frame.
class DialogBackdrop {
 public:
  DialogBackdrop();
  ~DialogBackdrop();
  DialogBackdrop(const DialogBackdrop&) = delete;
  DialogBackdrop& operator=(const DialogBackdrop&) = delete;
};

// Puts the kept frame back on the window while a dialog runs (the window's
// expose events); nothing otherwise.
void RepaintDialogBackdrop();

}  // namespace platform
