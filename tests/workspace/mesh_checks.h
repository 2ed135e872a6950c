#pragma once

// Independent looks at a saved mesh file: assimp's reading of it, and ours.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/assimp_command.h"
#include "support/mesh_builder.h"
#include "support/temp_folder.h"
#include "tarvel3d.h"

struct AssimpSummary {
  bool read = false;
  int vertices = 0;
  int faces = 0;
  double min[3] = {0, 0, 0};
  double max[3] = {0, 0, 0};
};

// What assimp reads from the file: its vertex and face counts and bounds.
// (`assimp info` refuses PLY files with an empty element, which its export
// reads well, so the file goes through assimp's OBJ export.)
inline AssimpSummary AssimpInfo(const std::string& path) {
  AssimpSummary summary;
  test_support::TempFolder scratch;
  const std::string obj = scratch.Path("assimp.obj");
  if (std::system(("assimp export '" + path + "' '" + obj + "' -fobj >/dev/null 2>&1").c_str()) != 0) {
    return summary;
  }
  std::ifstream in(obj);
  std::string line;
  for (int k = 0; k < 3; ++k) {
    summary.min[k] = 1e300;
    summary.max[k] = -1e300;
  }
  while (std::getline(in, line)) {
    double v[3];
    if (std::sscanf(line.c_str(), "v %lf %lf %lf", &v[0], &v[1], &v[2]) == 3) {
      ++summary.vertices;
      for (int k = 0; k < 3; ++k) {
        summary.min[k] = std::min(summary.min[k], v[k]);
        summary.max[k] = std::max(summary.max[k], v[k]);
      }
    } else if (line.rfind("f ", 0) == 0) {
      ++summary.faces;
    }
  }
  summary.read = summary.faces > 0;
  return summary;
}

// The vertex bounds of data, per axis.
inline void Bounds(const test_support::MeshData& data, double min[3], double max[3]) {
  for (int k = 0; k < 3; ++k) {
    min[k] = 1e300;
    max[k] = -1e300;
  }
  for (const Point3f& p : data.vertices) {
    const double v[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
      min[k] = std::min(min[k], v[k]);
      max[k] = std::max(max[k], v[k]);
    }
  }
}

// Our own reading of the file (empty data when it cannot be read).
inline test_support::MeshData ReadBack(const std::string& path) {
  int kind = -1;
  TriangleMesh* mesh = ImportFile(path.c_str(), &kind);
  if (mesh == nullptr) return {};
  test_support::MeshData data = test_support::Contents(mesh);
  ReleaseTriMeshModel(mesh);
  return data;
}
