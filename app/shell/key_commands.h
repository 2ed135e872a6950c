#pragma once

// The editor's keyboard shortcuts and the command ids of the page buttons and
// the comparison menu, as the window procedure receives them. Main thread.
#include "platform/win32_constants.h"

// WM_KEYDOWN and WM_KEYUP: wParam is the virtual-key code; keys without an
// entry do nothing. Modifier flags follow these messages only, so a key
// released in another window stays down until its next press and release.
// The edit keys (Delete, F, keypad 6, Ctrl+G, Ctrl+B, Ctrl+Y) act only where
// the mesh is shown: on the edit page while no scan runs.
void OnKeyDown(WPARAM key, LPARAM);
void OnKeyUp(WPARAM key, LPARAM);

// WM_COMMAND: the id is the low word of wParam; ids without an entry do
// nothing.
void OnCommand(WPARAM wParam, LPARAM);
