#pragma once

// A step that may block for seconds (a large mesh written, the GLB
// converter) runs on a worker thread while the main thread keeps the window
// answering: it repaints the frame the window showed, shows the wait cursor
// and lets the window manager's ping be answered. Input and close requests
// only queue as messages meanwhile and reach the window procedure after the
// step, so nothing else runs while it does. Main thread.
#include <functional>

namespace platform {

// Runs step on a worker thread and returns once it has ended, on every path.
// step must not touch Qt, OpenGL or the window; an exception it throws is
// thrown again here. A step that ends within a moment leaves the window
// untouched; when keeping the window answering fails (no memory for its
// frame), one line says so and the step is waited for all the same.
void RunLongStep(const std::function<void()>& step);

}  // namespace platform
