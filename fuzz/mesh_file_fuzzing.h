#pragma once

#include <stdio.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tarvel3d.h"

// Shared body of the mesh-file fuzz targets: the input becomes a file with
// the format's extension and goes through ImportFile, exactly as a user's
// file would; a mesh that reads is written back with the format's writer
// and read once more.
namespace mesh_fuzzing {

inline std::string ScratchPath(const char* extension, const char* tag) {
  const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(dir) + "/tarvel_fuzz_" + tag + "_" + std::to_string(getpid()) + "." + extension;
}

// The readers log one line per refused file; the fuzzer's own report goes to
// stderr.
inline void QuietStdout() {
  if (freopen("/dev/null", "w", stdout) == nullptr) std::abort();
}

// The two scratch files of a run, removed when the fuzzer exits.
struct ScratchFiles {
  std::string input, output;
  ~ScratchFiles() {
    unlink(input.c_str());
    unlink(output.c_str());
  }
};

inline void ImportAndRewrite(const uint8_t* data, size_t size, const char* extension, unsigned exportType) {
  static const ScratchFiles files{ScratchPath(extension, "in"), ScratchPath(extension, "out")};
  const std::string& input = files.input;
  const std::string& output = files.output;
  FILE* f = fopen(input.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && fwrite(data, 1, size, f) != size) std::abort();
  fclose(f);
  int kind = -1;
  TriangleMesh* mesh = ImportFile(input.c_str(), &kind);
  if (mesh == nullptr) return;
  int nV = 0, nT = 0;
  const Point3f* vertices = mesh->GetVertexBuffer(&nV);
  mesh->GetTriangleBuffer(&nT);
  // Every reader refuses a position that is not a finite number.
  for (int i = 0; i < nV; ++i) {
    if (!std::isfinite(vertices[i].x) || !std::isfinite(vertices[i].y) || !std::isfinite(vertices[i].z))
      std::abort();
  }
  if (ExportFile(output.c_str(), mesh, exportType)) {
    TriangleMesh* again = ImportFile(output.c_str(), &kind);
    // tgl keeps every count; the text formats may merge or round.
    if (exportType == kExportTgl) {
      int nV2 = -1, nT2 = -1;
      if (again == nullptr) std::abort();
      again->GetVertexBuffer(&nV2);
      again->GetTriangleBuffer(&nT2);
      if (nV2 != nV || nT2 != nT) std::abort();
    }
    ReleaseTriMeshModel(again);
  }
  ReleaseTriMeshModel(mesh);
}

}  // namespace mesh_fuzzing
