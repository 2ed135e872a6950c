#pragma once

// The message loop: one message per pass, then one frame.

// One pass: takes one message and dispatches it (no message: WM_PAINT and
// the idle pause), draws the frame and swaps. Returns false after a WM_QUIT
// pass, with its wParam in *quitCode.
bool RunMainLoopPass(int* quitCode);

// Runs passes while appRunning is 1; after WM_QUIT releases the meshes, the
// font lists and the window and returns the quit code.
int RunMessageLoop();

// Draws one frame (the frame compositor).
void RenderFrame();
