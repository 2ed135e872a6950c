#pragma once

// The left and right mouse buttons and mouse moves on the window: view
// drags (turn, or pan in pan mode), the smoothing brush, the split and
// measure drags, the comparison's anchor pick and menu. Positions are the
// low and high words of lParam, unsigned, in window pixels from the top left.
// Main thread.
#include "platform/win32_constants.h"

// WM_LBUTTONDOWN: a click for the page buttons (clickPending, with the hover
// flags of the press position), the start of a view drag or of the current
// tool's stroke.
void OnLeftButtonDown(WPARAM, LPARAM lParam);
// WM_MOUSEMOVE: turns or pans a view drag, brushes, stretches a drag.
void OnMouseMove(WPARAM, LPARAM lParam);
// WM_LBUTTONUP: picks an anchor on a click without drag in the picking
// phase, ends the drag, smooths the brushed area, selects the split
// rectangle; ends the click, or leaves that to the press's frame when no
// frame of the page buttons has seen the press yet.
void OnLeftButtonUp(WPARAM, LPARAM lParam);
// The end of a frame of the page buttons (ProcessPageButtons): the press has
// met its frame, and a release that came before ends the click now.
void FinishPressFrame();
// WM_RBUTTONUP: the comparison menu.
void OnRightButtonUp(WPARAM, LPARAM);
