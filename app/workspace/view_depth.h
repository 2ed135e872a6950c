#pragma once

// Depths of the 3D view for the brush. The brush reads depths between
// frames, from the window procedure, after the frame was swapped; with Qt
// and Mesa the depth buffer is undefined after a swap. So while the brush
// tool is active, the drawing keeps a copy of the view's depths right after
// the meshes are drawn, and the brush reads that copy. Main thread.

// Editing mode of the smoothing brush (editMode).
constexpr int kSmoothBrushMode = 5;

// Called after the meshes are drawn: keeps the depths of the iWidth x iHeight
// view while editMode is the brush's, drops them otherwise.
void KeepViewDepth();

// Depths of the window rectangle with bottom-left pixel (left, bottom) and
// size width x height (inside the view), rows from the bottom, into out:
// from the kept copy when there is one for the current view size, else from
// the depth buffer as it is.
void ReadViewDepth(int left, int bottom, int width, int height, float* out);
