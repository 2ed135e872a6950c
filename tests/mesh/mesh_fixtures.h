#pragma once

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "mesh/triangle_mesh_context.h"
#include "support/mesh_shapes.h"
#include "tarvel3d/triangle_mesh.h"

// Small meshes made in code for the mesh tests.
namespace mesh_fixtures {

inline TriangleMeshContext* ContextOf(TriangleMesh& mesh) {
  return static_cast<TriangleMeshContext*>(mesh.GetContext());
}

// An (n+1) x (n+1) vertex grid in the z = 0 plane, two triangles per cell,
// spacing 1, counter-clockwise seen from +z.
inline std::unique_ptr<TriangleMesh> MakeGrid(int n) {
  return test_support::MakeMesh(test_support::Grid(n, n));
}

// The closed octahedron with outward-facing triangles.
inline std::unique_ptr<TriangleMesh> MakeOctahedron() {
  return test_support::MakeMesh(
      {{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
       {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}}});
}

// Random triangles over few vertices, so that many edges are shared by
// several triangles and many vertices overflow their home block.
inline std::unique_ptr<TriangleMesh> MakeRandomMesh(int vertices, int triangles, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> pick(0, vertices - 1);
  std::uniform_real_distribution<float> coord(-1.0f, 1.0f);
  std::vector<Point3f> points(vertices);
  for (auto& p : points) p = {coord(rng), coord(rng), coord(rng)};
  std::vector<Index3i> tris(triangles);
  for (auto& t : tris) {
    t = {pick(rng), pick(rng), pick(rng)};
    while (t.b == t.a) t.b = pick(rng);
    while (t.c == t.a || t.c == t.b) t.c = pick(rng);
  }
  return test_support::MakeMesh({points, tris});
}

inline std::vector<int> ToVector(const int* data, int n) {
  return data == nullptr ? std::vector<int>{} : std::vector<int>(data, data + n);
}

// Query results copied out (the count is written by the call itself).
inline std::vector<int> ListTriangles(TriangleMesh& mesh, int vertex) {
  int n = 0;
  const int* data = mesh.GetTriangles(vertex, &n);
  return ToVector(data, n);
}

inline std::vector<int> ListNeighborPoints(TriangleMesh& mesh, int vertex) {
  int n = 0;
  const int* data = mesh.GetNeighborPoints(vertex, &n);
  return ToVector(data, n);
}

inline std::vector<int> ListTrianglesOnTriangle(TriangleMesh& mesh, int triangle) {
  int n = 0;
  const int* data = mesh.GetTrianglesOnTriangle(triangle, &n);
  return ToVector(data, n);
}

}  // namespace mesh_fixtures
