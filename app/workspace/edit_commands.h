#pragma once

// The edit commands of the toolbar and the keys (ExecuteEditCommand's codes):
// 0 open a mesh file, 1 save, 2 step back, 5 smoothing brush, 10 delete the
// selected triangles, 13 fill holes, 16 split tool, 17 measure tool; every
// other code only becomes editMode. Main thread only.

// Runs the command; a command that works on slot 0 does nothing while no
// mesh is loaded there. A command -1 while a brush-like tool (editMode 5 to
// 9) is on does nothing at all.
void ExecuteEditCommand(int command);
