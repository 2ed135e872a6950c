#pragma once

// Vertex averaging; internal name of KZE_AverageMesh, used by the scan.
#include "tarvel3d/triangle_mesh.h"

// One in-place pass moving each movable interior vertex (mask byte non-zero
// when mask is given, boundary label 0, more than one triangle) to the
// area-weighted mean of its triangles' centroids; lower-numbered neighbours
// are seen at their new positions. meanShift (when not null) receives the
// mean displacement over all vertices. False when the mesh has no vertices,
// or when memory ran short (the vertices are then where they were).
bool AverageMeshVertices(TriangleMesh* mesh, float* meanShift, const char* mask);
