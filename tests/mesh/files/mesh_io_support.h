#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/mesh_builder.h"
#include "support/temp_folder.h"
#include "tarvel3d.h"

// Shared pieces of the mesh file tests: meshes read back from the library,
// meshes with every attribute, and a byte builder for hand-made binary files.
namespace meshio_test {

bool FileExists(const std::string& path);

// Meshes go back the way the library hands them out.
struct ReleaseMesh {
  void operator()(TriangleMesh* mesh) const { ReleaseTriMeshModel(mesh); }
};
using MeshPtr = std::unique_ptr<TriangleMesh, ReleaseMesh>;

using test_support::MeshData;

// A closed UV sphere of radius r with poles; colours from the position when
// asked for.
MeshData Sphere(int rings, int segments, float r, bool colours);

// The unit square (0,0,0) (1,0,0) (1,1,0) (0,1,0) as two triangles with
// colours: the smallest mesh with every attribute the writers know.
MeshData ColouredSquare();

// A file name with the ExportFile type that writes it, for every type.
struct ExportCase {
  const char* name;
  unsigned type;
};
inline const ExportCase kEveryExportType[] = {{"ascii.stl", kExportStlAscii},
                                              {"binary.stl", kExportStlBinary},
                                              {"ascii.ply", kExportPlyAscii},
                                              {"big.ply", kExportPlyBinaryBigEndian},
                                              {"little.ply", kExportPlyBinaryLittleEndian},
                                              {"mesh.obj", kExportObj},
                                              {"history.tgl", kExportTgl}};

// Little-endian (or big-endian) bytes built field by field.
class Bytes {
 public:
  explicit Bytes(bool bigEndian = false) : big_(bigEndian) {}
  template <typename T>
  Bytes& Put(T v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof v);
    if (big_) {
      for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(b[i], b[sizeof(T) - 1 - i]);
    }
    s_.append(b, sizeof b);
    return *this;
  }
  Bytes& Text(const std::string& t) {
    s_ += t;
    return *this;
  }
  Bytes& Zeros(size_t n) {
    s_.append(n, '\0');
    return *this;
  }
  const std::string& str() const { return s_; }

 private:
  bool big_;
  std::string s_;
};

bool SamePoint(const Point3f& a, const Point3f& b);

}  // namespace meshio_test
