#pragma once

#include "drawing_2d.h"

// The projection frame every 2D drawing runs in: modelview identity,
// lighting off, box's glOrtho pushed on the projection stack. With topDown
// the box's bottom and top are exchanged, so y grows downwards from the top
// of the window.
void BeginPixelFrame(const OrthoBox& box, bool topDown = false);
// Pops the projection, back to the modelview matrix. No flush: the frame
// compositor flushes once per frame (a flush per quad made llvmpipe render
// every quad on its own).
void EndPixelFrame();
