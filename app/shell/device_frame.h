#pragma once

#include <atomic>

// Frame width in pixels of the open scan device's streams (1280 or 640), 0
// while no device is open. The scan device's set-up writes it beside its own
// frameWidth (main thread); the layout thread and the page drawing read it
// (the remind dialog shows only at 1280).
extern std::atomic<int> deviceFrameWidth;
