#pragma once

// Leaving an edit tool and panning the view by mouse drags. Main thread.

// Leaves the current tool: the surface display flag saved when the tool
// started comes back (view drags only), the arrow cursor, no tool, no pan,
// and slot 0's selection cleared.
void ExitEditTool();

// Moves the view by a drag of (dx, dy) window pixels, once for every loaded
// mesh (MeshNum times).
void PanView(float dx, float dy);
