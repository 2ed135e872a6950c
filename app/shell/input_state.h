#pragma once

#include <atomic>
#include <cstdint>

// What the mouse, the keys and the edit tools left behind. The window
// procedure writes these on the main thread; the cells read by another
// thread are atomics and say which.

// A window position, x and y as float (mouse positions arrive as unsigned
// 16-bit words: exact in a float).
struct PointF {
  float x = 0.0f;
  float y = 0.0f;
};

// A window position in whole pixels, origin at the top left.
struct PixelPoint {
  int x = 0;
  int y = 0;
};

// Mouse position of the last move or press, both halves in one atomic: the
// main thread writes it, the layout thread reads it every round.
class AtomicPointF {
 public:
  void store(PointF p);
  PointF load() const;

 private:
  std::atomic<std::uint64_t> bits_{0};
};
extern AtomicPointF mousePosition;

// Mouse position processed last: origin of drag deltas and of the brush.
extern PointF dragPosition;
// Press position, current drag end of the split and measure tools, release
// position.
extern PixelPoint dragStart, dragEnd, releasePoint;

// A left press not yet consumed by a page button: written by the window
// procedure and the page buttons, read by the layout thread.
extern std::atomic<bool> clickPending;
// A press meets one frame of the page buttons before its release can end
// it: pressAwaitingFrame from the press to the end of the next
// ProcessPageButtons; a release in between sets releaseAwaitingFrame and
// that frame's end ends the click. Main thread only.
extern bool pressAwaitingFrame;
extern bool releaseAwaitingFrame;
extern bool leftDown;
extern bool ctrlDown, altDown, panMode;

// The current edit tool: 5 smooth brush, 16 split, 17 measure; -1 while a
// view drag runs, -2 after it (the start value).
extern int editMode;
enum EditMode : int {
  kEditModeAfterDrag = -2,
  kEditModeViewDrag = -1,
  kEditModeNone = 0,
  kEditModeBrush = 5,
  kEditModeSplit = 16,
  kEditModeMeasure = 17,
};
// The tool whose button stays pushed (5, 16 or 17), or -1.
extern int activeTool;

// Frames the user asked to record and the scanner thread has not recorded
// yet: one more on each release of the S key while a scan device is open
// (the window procedure), one less for each frame the scanner thread
// records or fails to record (the box says why), one frame a cycle. So a
// release while a frame is written records the next frame after it. While
// no device is open, releases leave one request, served by the next
// device's first cycle.
extern std::atomic<unsigned> recordFrameRequested;

// Whether slot 0's mesh is on disk as shown: cleared by a finished scan (the
// scanner thread), an offline scan and every edit; set by a successful
// export. Read by the edit page's home button.
extern std::atomic<bool> isMeshSaved;
