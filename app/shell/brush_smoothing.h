#pragma once

// The smoothing brush: what a press or a drag marks, and the smoothing of
// the marked area when the left button goes up. Main thread.

// Marks the triangles around window point (x, y) with the brush radius
// (Editor.PenSize): selects them, or unselects them while Alt is down.
// Nothing while the mouse is over the Smooth slider's bar, where the press
// or drag sets the strength and must not touch the mesh.
void BrushAt(int x, int y);

// Smooths slot 0 where the brush marked it: one history snapshot when any
// triangle is marked, then passes of vertex averaging over the marked
// vertices while pass < knobOffset x 0.1 (15: two passes, 0: none), and the
// slot's display rebuilt once; the marks are cleared in every case. When
// memory runs short (for the area or a pass), the stroke stops there with a
// log line and a box; passes done before stay.
void SmoothBrushedArea();

// Number of averaging passes for the slider's knob offset.
int SmoothingPasses(int knobOffset);
