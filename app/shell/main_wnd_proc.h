#pragma once

// The window procedure: every message of the window arrives here.
#include "platform/messages.h"

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
