/*
 * The indicator starts at none (0), and the last frame counts as tracked.
 */
#include "preview_cells.h"

std::atomic<int> distanceIndicatorState{0};
std::atomic<bool> lastFrameTracked{true};
