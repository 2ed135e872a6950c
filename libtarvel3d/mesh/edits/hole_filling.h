#pragma once

// Filling every hole of a mesh. Internal to the library.
#include <functional>
#include <vector>

#include "mesh/edits/hole_triangulation.h"
#include "tarvel3d/triangle_mesh.h"

// Traces and fills every boundary loop of 3 to maxLoopVertices vertices that
// starts at an original boundary vertex, passing over those vertices again
// until a pass fills nothing (a loop given up is not tried again after the
// first pass); returns the number of triangles added. Labels and normals come
// out as a full relabel and renormalisation would leave them.
int FillBoundaryLoops(TriangleMesh* mesh, int maxLoopVertices);

// Called after each hole FillBoundaryLoops tried, once labels and normals
// have been brought up to date; lets the tests watch the hole-by-hole state.
using HoleFilledObserver = std::function<void(const std::vector<int>& loop, const HoleTriangulation& hole)>;

// FillBoundaryLoops reporting each hole to observer.
int FillBoundaryLoops(TriangleMesh* mesh, int maxLoopVertices, const HoleFilledObserver& observer);
