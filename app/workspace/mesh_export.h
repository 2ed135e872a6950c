#pragma once

// The save command (edit command 1) and the file dialog the comparison's
// loaders and the histogram export share. Main thread only.
#include <string>

#include "platform/messages.h"
#include "tarvel3d.h"

// The chosen file name split at its LAST '.': "scan.v2.ply" gives base
// "scan.v2" and extension "ply"; a name without '.' has no extension.
struct SaveName {
  std::string base;
  std::string extension;
};
SaveName SplitSaveName(const std::string& fileName);

// The ExportFile type that writes a file of extension with the save
// dialog's filter (1-based index of the filter table), -1 when this pair
// writes nothing; kGlbExport for "glb".
constexpr int kGlbExport = 100;
int ExportTypeFor(const std::string& extension, int filterIndex);

// Saves slot 0's mesh as the user chooses, whatever the other slots hold
// (a comparison's reference beside it stays as it is): bakes slot 0's pose,
// asks for a name, writes PLY, OBJ, STL or GLB while the window keeps
// answering. Nothing while no mesh is shown or slot 0 is empty.
// isMeshSaved becomes true only when the file was written; otherwise a box
// says why. A mesh without triangles is refused before the dialog, no file
// touched.
void ExportMesh();

// Whether mesh has at least one triangle (a file of it can be read again).
bool HasTriangles(TriangleMesh* mesh);

// Open (or save) dialog over filter pairs given as one string of
// NUL-separated description and pattern entries ending in two NULs; returns
// the chosen path, empty when cancelled.
std::string ChooseFileName(const char* filter, HWND owner, bool open);
