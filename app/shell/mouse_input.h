#pragma once

// The left and right mouse buttons and mouse moves on the window: view
// drags (turn, or pan in pan mode), the smoothing brush, the split and
// measure drags, the comparison's anchor pick and menu. Positions are the
// low and high words of lParam, unsigned, in window pixels from the top left.
// Main thread.
#include "platform/win32_constants.h"

// WM_LBUTTONDOWN: a click for the page buttons (clickPending), the start of
// a view drag or of the current tool's stroke.
void OnLeftButtonDown(WPARAM, LPARAM lParam);
// WM_MOUSEMOVE: turns or pans a view drag, brushes, stretches a drag.
void OnMouseMove(WPARAM, LPARAM lParam);
// WM_LBUTTONUP: picks an anchor on a click without drag in the picking
// phase, ends the drag, smooths the brushed area, selects the split
// rectangle.
void OnLeftButtonUp(WPARAM, LPARAM lParam);
// WM_RBUTTONUP: the comparison menu.
void OnRightButtonUp(WPARAM, LPARAM);
