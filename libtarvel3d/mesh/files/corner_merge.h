#pragma once

#include <cstdint>
#include <vector>

#include "tarvel3d/types.h"

// Merging of the facet corners of an STL file into shared vertices.
namespace meshio {

// Corners with equal coordinates (0.0 and -0.0 equal) become one vertex.
// vertices receives the distinct positions sorted by x, then y, then z, each
// as the first of its corners in input order; cornerVertex the vertex of
// every corner. The corners must be finite. Runs in linear time and depth
// whatever the order of the corners.
void MergeCorners(const std::vector<Point3f>& corners, std::vector<Point3f>* vertices,
                  std::vector<int32_t>* cornerVertex);

// The same result by a stable radix sort of every corner; MergeCorners falls
// back on it when its hash table degenerates.
void MergeCornersBySorting(const std::vector<Point3f>& corners, std::vector<Point3f>* vertices,
                           std::vector<int32_t>* cornerVertex);

}  // namespace meshio
