#pragma once

#include <vector>

#include "tarvel3d/triangle_mesh.h"

// How the file readers hand what they read to a freshly constructed mesh.
namespace meshio {

enum class StoreResult { kStored, kNoTriangleArray, kNoVertexArray, kNoColorArray };

// Makes the mesh's triangle, vertex and (when colors is not null) colour
// arrays in this order and copies the given ones in; the first array that
// cannot be made is reported and nothing further is made.
StoreResult StoreMeshArrays(TriangleMesh* mesh, const std::vector<Point3f>& vertices,
                            const std::vector<Index3i>& triangles, const std::vector<ColorRGB>* colors);

}  // namespace meshio
