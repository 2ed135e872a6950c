#pragma once

// Comparisons loaded through mesh files, as the application loads them.
#include <memory>
#include <string>

#include "comparison/comparison_fixtures.h"
#include "support/temp_folder.h"
#include "tarvel3d/mesh_comparison.h"
#include "tarvel3d/mesh_files.h"

namespace comparison_test {

// Code of the own binary mesh format in ExportFile.
constexpr unsigned kTglExport = 6;

// Writes data as a tgl file (exact floats) for loadCompMesh / loadRefMesh.
inline bool WriteMeshFile(const MeshData& data, const char* path) {
  std::unique_ptr<TriangleMesh> mesh = MakeMesh(data);
  return ExportFile(path, mesh.get(), kTglExport);
}

// A comparison loaded with two meshes through files, as the application
// loads them; ok tells whether both loads worked.
struct LoadedComparison {
  ulvo::MeshComparison comparison;
  test_support::TempFolder folder;
  std::string referenceFile = folder.Path("reference.tgl");
  std::string comparedFile = folder.Path("compared.tgl");
  bool ok = false;

  LoadedComparison(const MeshData& reference, const MeshData& compared) {
    ok = WriteMeshFile(reference, referenceFile.c_str()) && WriteMeshFile(compared, comparedFile.c_str()) &&
         comparison.loadRefMesh(referenceFile.c_str()) && comparison.loadCompMesh(comparedFile.c_str());
  }
  TriangleMesh* Compared() { return static_cast<TriangleMesh*>(comparison.getCompMesh()); }
};

}  // namespace comparison_test
