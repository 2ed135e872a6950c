#pragma once

// The one way tests and benchmarks make a TriangleMesh from plain arrays and
// read one back.
#include <algorithm>
#include <memory>
#include <vector>

#include "tarvel3d/triangle_mesh.h"
#include "tarvel3d/types.h"

namespace test_support {

// The empty initialisers let a brace list give only the leading arrays.
struct MeshData {
  std::vector<Point3f> vertices{};
  std::vector<Index3i> triangles{};
  std::vector<ColorRGB> colors{};    // one per vertex, or none
  std::vector<Point2f> texcoords{};  // one per vertex, or none
  std::vector<Point3f> normals{};    // one per vertex, or none
};

// A new mesh holding data, made with the library's own appends: arrays of
// exactly the data's counts, and an empty part leaves its array absent as in
// a fresh mesh. Colours, texture coordinates and normals are set when given.
inline std::unique_ptr<TriangleMesh> MakeMesh(const MeshData& data) {
  auto mesh = std::make_unique<TriangleMesh>();
  std::vector<Point3f> vertices = data.vertices;
  std::vector<Index3i> triangles = data.triangles;
  if (!vertices.empty()) mesh->AddPoints(vertices.data(), static_cast<int>(vertices.size()));
  if (!triangles.empty()) mesh->AddTriangles(triangles.data(), static_cast<int>(triangles.size()));
  if (!data.colors.empty()) std::copy(data.colors.begin(), data.colors.end(), mesh->NewColorBuffer());
  if (!data.texcoords.empty())
    std::copy(data.texcoords.begin(), data.texcoords.end(), mesh->NewTexcoordBuffer());
  if (!data.normals.empty()) std::copy(data.normals.begin(), data.normals.end(), mesh->NewNormalBuffer());
  return mesh;
}

// Everything the mesh holds, its arrays cut to the counts.
inline MeshData Contents(TriangleMesh* mesh) {
  MeshData data;
  int vertexCount = 0;
  int triangleCount = 0;
  const Point3f* vertices = mesh->GetVertexBuffer(&vertexCount);
  const Index3i* triangles = mesh->GetTriangleBuffer(&triangleCount);
  if (vertices != nullptr) data.vertices.assign(vertices, vertices + vertexCount);
  if (triangles != nullptr) data.triangles.assign(triangles, triangles + triangleCount);
  if (const ColorRGB* c = mesh->GetColorBuffer()) data.colors.assign(c, c + vertexCount);
  if (const Point2f* t = mesh->GetTexcoordBuffer()) data.texcoords.assign(t, t + vertexCount);
  if (const Point3f* n = mesh->GetNormalBuffer()) data.normals.assign(n, n + vertexCount);
  return data;
}

}  // namespace test_support
