#pragma once

// The open command (edit command 0): a mesh file into slot 0, then the edit
// page. Main thread only.

// Clears the history, asks for a PLY, OBJ or STL file and shows its mesh in
// slot 0 with the default view; an unreadable file, or one without
// triangles, shows "Open file error" with the reason below it and changes
// nothing else. The file is read while the window keeps answering (a large
// one takes seconds); input and a close wait until the mesh is shown.
void ImportMeshFile();
