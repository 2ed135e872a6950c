#include "mesh/files/mesh_io_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace meshio_test {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/mesh_io_XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a scratch folder";
  dir_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

MeshPtr MakeMesh(const MeshData& data) {
  MeshPtr mesh(new TriangleMesh());
  const int nV = static_cast<int>(data.vertices.size());
  const int nT = static_cast<int>(data.triangles.size());
  Point3f* v = mesh->NewVertexBuffer(nV);
  std::copy(data.vertices.begin(), data.vertices.end(), v);
  Index3i* t = mesh->NewTriangleBuffer(nT);
  std::copy(data.triangles.begin(), data.triangles.end(), t);
  if (!data.colors.empty()) std::copy(data.colors.begin(), data.colors.end(), mesh->NewColorBuffer());
  if (!data.texcoords.empty())
    std::copy(data.texcoords.begin(), data.texcoords.end(), mesh->NewTexcoordBuffer());
  if (!data.normals.empty()) std::copy(data.normals.begin(), data.normals.end(), mesh->NewNormalBuffer());
  mesh->SetVertexNumber(nV);
  mesh->SetTriangleNumber(nT);
  return mesh;
}

MeshData Contents(TriangleMesh* mesh) {
  MeshData d;
  int nV = 0, nT = 0;
  const Point3f* v = mesh->GetVertexBuffer(&nV);
  const Index3i* t = mesh->GetTriangleBuffer(&nT);
  if (v != nullptr) d.vertices.assign(v, v + nV);
  if (t != nullptr) d.triangles.assign(t, t + nT);
  if (const ColorRGB* c = mesh->GetColorBuffer()) d.colors.assign(c, c + nV);
  if (const Point2f* tc = mesh->GetTexcoordBuffer()) d.texcoords.assign(tc, tc + nV);
  if (const Point3f* n = mesh->GetNormalBuffer()) d.normals.assign(n, n + nV);
  return d;
}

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
  auto ringVertex = [&](int i, int j) { return 1 + (i - 1) * segments + (j % segments); };
  for (int j = 0; j < segments; ++j) d.triangles.push_back({0, ringVertex(1, j), ringVertex(1, j + 1)});
  for (int i = 1; i + 1 < rings; ++i) {
    for (int j = 0; j < segments; ++j) {
      d.triangles.push_back({ringVertex(i, j), ringVertex(i + 1, j), ringVertex(i + 1, j + 1)});
      d.triangles.push_back({ringVertex(i, j), ringVertex(i + 1, j + 1), ringVertex(i, j + 1)});
    }
  }
  for (int j = 0; j < segments; ++j) {
    d.triangles.push_back({south, ringVertex(rings - 1, j + 1), ringVertex(rings - 1, j)});
  }
  if (colours) {
    for (const Point3f& p : d.vertices) {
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

bool SamePoint(const Point3f& a, const Point3f& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace meshio_test
