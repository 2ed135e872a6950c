#pragma once

// Triangle meshes the synthetic turntable renders and measures against.
#include <string>
#include <vector>

#include "tarvel3d/types.h"

class TriangleMesh;

namespace turntable {

// A coloured triangle soup with shared vertices; triangles wind counter-
// clockwise seen from outside, colours are B, G, R.
struct SceneMesh {
  std::vector<Point3f> vertices;
  std::vector<Index3i> triangles;
  std::vector<ColorRGB> colours;  // one per vertex, or empty (rendered grey)
};

// The built-in asymmetric test object, about 80 mm across and centred on the
// origin (y up): a bumpy sphere of radius 30 mm with a ring handle on its +x
// side, coloured by position.
SceneMesh BuiltInObject();

// Copies a mesh's vertices, triangles and colours, then moves it so that the
// centre of its bounding box is the origin. False (out untouched) for a mesh
// without triangles or with an index outside its vertices.
bool SceneMeshFromTriangleMesh(TriangleMesh* mesh, SceneMesh* out);

// The mesh mirrored in x with its winding flipped, so that it stays outward.
SceneMesh MirroredInX(const SceneMesh& mesh);

// Smallest box around the vertices.
void BoundingBox(const SceneMesh& mesh, Point3f* lo, Point3f* hi);

// Writes an ASCII PLY with vertex colours; false when the file cannot be
// written.
bool WritePly(const SceneMesh& mesh, const std::string& path);

}  // namespace turntable
