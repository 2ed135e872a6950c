#pragma once

#include <atomic>

// The window's client size for the layout thread. iWidth and iHeight are
// libtarvel3d's plain ints, owned by the main thread (picking reads them);
// wherever the main thread sets them (the configuration at start, WM_SIZE)
// it also stores them here, and the layout thread reads only these, once a
// round. A pair torn by a resize costs one round of stale centres.
extern std::atomic<int> windowWidth, windowHeight;

// Stores width x height into the two cells above (main thread).
void PublishWindowSize(int width, int height);
