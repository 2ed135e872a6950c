#pragma once

// The two meshes of the comparison as the application loads and shows them.
#include "tarvel3d/mesh_comparison.h"

// Asks for a PLY file and loads it as the comparison's compared mesh
// (shown in slot 0) or reference mesh (slot 1), then shows the edit page.
// Unsaved work in that slot (a scan, an edited copy, or the compared mesh
// edited in place) is replaced only after the unsaved-mesh question. A
// cancelled question or dialog changes nothing; so does a file that cannot
// be read or holds no triangles, or a mesh that cannot be drawn, after a box
// with the reason: the comparison keeps the mesh it held. The file is read
// once, while the window keeps answering; input and a close wait until the
// mesh is shown.
void LoadComparedMesh(ulvo::MeshComparison* comparison);
void LoadReferenceMesh(ulvo::MeshComparison* comparison);

// True when the compared and the reference mesh are both loaded and hold the
// same vertices in the same order (coordinates compared as numbers, so -0 and
// 0 agree). Logs the time it took.
bool IsSameCloud(ulvo::MeshComparison* comparison);
