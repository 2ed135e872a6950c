/*
 * Starts at 0, meaning no device, until a scan device's set-up stores its width.
 */
#include "device_frame.h"

std::atomic<int> deviceFrameWidth{0};
