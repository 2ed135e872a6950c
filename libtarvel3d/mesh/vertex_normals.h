#pragma once

#include "tarvel3d/types.h"

// Area-weighted unit vertex normals of n points under m triangles, written to
// normals (n entries): each triangle adds its unnormalised face normal to its
// corners; a vertex without any gets (1, 0, 0). Triangles naming a vertex
// outside [0, n) are left out.
void ComputeVertexNormals(const Point3f* points, int n, const Index3i* triangles, int m, Point3f* normals);
