#pragma once

// The open command (edit command 0): a mesh file into slot 0, then the edit
// page; and its check of a mesh file, which the comparison's loaders share.
// Main thread only.
#include <string>

#include "tarvel3d.h"

// Clears the history, asks for a PLY, OBJ or STL file and shows its mesh in
// slot 0 with the default view; an unreadable file, one without triangles,
// or a mesh that cannot be drawn (released then) shows "Open file error"
// with the reason below it and changes nothing else. The file is read while
// the window keeps answering (a large one takes seconds); input and a close
// wait until the mesh is shown.
void ImportMeshFile();

// Reads the mesh file at path for a command that shows its mesh: null when
// the file cannot be read, or holds no triangles (logged), with the reason
// for the user's box in *why.
TriangleMesh* ReadMeshWithTriangles(const std::string& path, std::string* why);
