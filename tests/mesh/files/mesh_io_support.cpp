/*
 * Builds the meshes the file tests write and compare: a UV sphere and the coloured square, plus
 * helpers for file existence and bitwise point equality.
 */
#include "mesh/files/mesh_io_support.h"

#include <cmath>
#include <filesystem>

namespace meshio_test {

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

// Vertex 0 is the north pole, then rings − 1 rings of segments vertices each, and the south pole
// last; Sphere(8, 8, …) gives 1 + 7 × 8 + 1 = 58 vertices and 8 + 6 × 16 + 8 = 112 triangles.
MeshData Sphere(int rings, int segments, float r, bool colours) {
  MeshData d;
  const float pi = 3.14159265358979f;
  d.vertices.push_back({0, 0, r});
  for (int i = 1; i < rings; ++i) {
    const float theta = pi * static_cast<float>(i) / static_cast<float>(rings);
    for (int j = 0; j < segments; ++j) {
      const float phi = 2 * pi * static_cast<float>(j) / static_cast<float>(segments);
      d.vertices.push_back(
          {r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi), r * std::cos(theta)});
    }
  }
  d.vertices.push_back({0, 0, -r});
  const int south = static_cast<int>(d.vertices.size()) - 1;
  // The modulo wraps j + 1 at the last segment back to the ring's first vertex.
  auto ringVertex = [&](int i, int j) { return 1 + (i - 1) * segments + (j % segments); };
  for (int j = 0; j < segments; ++j) d.triangles.push_back({0, ringVertex(1, j), ringVertex(1, j + 1)});
  for (int i = 1; i + 1 < rings; ++i) {
    for (int j = 0; j < segments; ++j) {
      d.triangles.push_back({ringVertex(i, j), ringVertex(i + 1, j), ringVertex(i + 1, j + 1)});
      d.triangles.push_back({ringVertex(i, j), ringVertex(i + 1, j + 1), ringVertex(i, j + 1)});
    }
  }
  for (int j = 0; j < segments; ++j) {
    // The south fan lists its ring corners in the reverse order of the north fan.
    d.triangles.push_back({south, ringVertex(rings - 1, j + 1), ringVertex(rings - 1, j)});
  }
  if (colours) {
    for (const Point3f& p : d.vertices) {
      // Maps v / r from −1..1 onto 0..254: x = r gives 254, x = −r gives 0.
      auto byte = [r](float v) { return static_cast<uint8_t>((v / r + 1.0f) * 127.0f); };
      d.colors.push_back({byte(p.x), byte(p.y), byte(p.z)});
    }
  }
  return d;
}

MeshData ColouredSquare() {
  MeshData d;
  d.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  d.triangles = {{0, 1, 2}, {0, 2, 3}};
  d.colors = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};
  return d;
}

// Bytes are compared, so 0 and −0 differ while a NaN matches a NaN with the same bits.
bool SamePoint(const Point3f& a, const Point3f& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace meshio_test
