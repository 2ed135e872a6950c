#pragma once

#include "tarvel3d/types.h"

// The face normal (B - A) x (C - A) of the triangle with corners A, B, C in
// 32-bit floats, not normalised: its length is twice the triangle's area.
inline Point3f FaceNormal(const Point3f& pa, const Point3f& pb, const Point3f& pc) {
  const float e1x = pb.x - pa.x, e1y = pb.y - pa.y, e1z = pb.z - pa.z;
  const float e2x = pc.x - pa.x, e2y = pc.y - pa.y, e2z = pc.z - pa.z;
  return Point3f{e1y * e2z - e1z * e2y, e1z * e2x - e1x * e2z, e1x * e2y - e1y * e2x};
}

// Area-weighted unit vertex normals of n points under m triangles, written to
// normals (n entries): each triangle adds its unnormalised face normal to its
// corners; a vertex without any gets (1, 0, 0). Triangles naming a vertex
// outside [0, n) are left out.
void ComputeVertexNormals(const Point3f* points, int n, const Index3i* triangles, int m, Point3f* normals);
