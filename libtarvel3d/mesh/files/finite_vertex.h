#pragma once

#include <cmath>

#include "tarvel3d/triangle_mesh.h"

// NaN or infinity in a position would poison the bounds the view is framed
// by, every later edit and every file written from the mesh, so each reader
// refuses a file that holds one, and says so in the same words.
namespace meshio {

constexpr const char* kNonFiniteVertex = "a vertex coordinate is not a finite number";

inline bool IsFinitePoint(const Point3f& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

}  // namespace meshio
