#pragma once

#include <atomic>

// What the camera preview's indicators show.

// 0 none, 1 too near, 2 in range, 3 too far, 4 object missing. Written by
// the frame's drawing and the start, stop and retry buttons (main thread);
// read by the main thread.
extern std::atomic<int> distanceIndicatorState;

// Whether the scanner tracked the last frame. Written by the scanner thread
// and by the scan set-up page's drawing (main thread), which sets it back to
// true so no lost tracking carries into the next scan; read by the main
// thread.
extern std::atomic<bool> lastFrameTracked;
