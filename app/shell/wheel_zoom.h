#pragma once

// The mouse wheel zooms the 3D view about the triangle under the mouse.
// Main thread.
#include "platform/win32_constants.h"

// View zoom bounds (window pixels per millimetre).
constexpr double kMinViewZoom = 0.01;
constexpr double kMaxViewZoom = 50000.0;

// WM_MOUSEWHEEL: with meshes, one zoom step (wParam as a signed 32-bit value
// above 0: in, else out) that keeps the picked triangle at its window
// position; always, the mouse position of this step is kept for the next.
void OnMouseWheel(WPARAM wParam, LPARAM);
