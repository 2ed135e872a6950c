// Mesh file speed on a 1M-triangle mesh with colours: every writer and
// reader through ExportFile / ImportFile, and assimp's conversion of the same
// files as a peer figure (skipped without assimp).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tarvel3d.h"

namespace {

// 708 x 708 grid vertices: 501,264 vertices, 999,698 triangles.
constexpr int kGridSide = 708;

struct Format {
  const char* name;
  unsigned type;
  const char* extension;
};

const Format kFormats[] = {{"ply_binary", kExportPlyBinaryLittleEndian, "ply"},
                           {"ply_ascii", kExportPlyAscii, "ply"},
                           {"obj", kExportObj, "obj"},
                           {"stl_binary", kExportStlBinary, "stl"},
                           {"tgl", kExportTgl, "tgl"}};

// A wavy height field in millimetres with colours from the position: real
// floats with many digits, every vertex distinct.
TriangleMesh* BenchMesh() {
  static std::unique_ptr<TriangleMesh> mesh = [] {
    std::unique_ptr<TriangleMesh> m(new TriangleMesh());
    const int nV = kGridSide * kGridSide;
    Point3f* v = m->NewVertexBuffer(nV);
    for (int i = 0; i < kGridSide; ++i) {
      for (int j = 0; j < kGridSide; ++j) {
        const float x = 0.173f * static_cast<float>(i), y = 0.173f * static_cast<float>(j);
        v[i * kGridSide + j] = {x, y, 10.0f * std::sin(0.05f * x) * std::cos(0.07f * y)};
      }
    }
    const int nT = 2 * (kGridSide - 1) * (kGridSide - 1);
    Index3i* t = m->NewTriangleBuffer(nT);
    int k = 0;
    for (int i = 0; i + 1 < kGridSide; ++i) {
      for (int j = 0; j + 1 < kGridSide; ++j) {
        const int a = i * kGridSide + j;
        t[k++] = {a, a + kGridSide, a + kGridSide + 1};
        t[k++] = {a, a + kGridSide + 1, a + 1};
      }
    }
    ColorRGB* c = m->NewColorBuffer();
    for (int i = 0; i < nV; ++i) {
      c[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i >> 16)};
    }
    m->SetVertexNumber(nV);
    m->SetTriangleNumber(nT);
    m->GenerateNormal();  // so the OBJ writer writes, not computes, its normals
    return m;
  }();
  return mesh.get();
}

// Scratch folder for the files, removed when the program ends.
struct Scratch {
  std::string dir;
  Scratch() {
    const char* base = std::getenv("TMPDIR");
    dir = std::string(base != nullptr ? base : "/tmp") + "/bench_mesh_files_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  std::string Path(const Format& f) const { return dir + "/mesh_" + f.name + "." + f.extension; }
};

const Scratch& Files() {
  static Scratch scratch;
  return scratch;
}

void BM_Write(benchmark::State& state, Format format) {
  TriangleMesh* mesh = BenchMesh();
  const std::string path = Files().Path(format);
  for (auto _ : state) {
    if (!ExportFile(path.c_str(), mesh, format.type)) state.SkipWithError("write failed");
  }
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}

void BM_Read(benchmark::State& state, Format format) {
  const std::string path = Files().Path(format);
  if (!std::filesystem::exists(path) && !ExportFile(path.c_str(), BenchMesh(), format.type)) {
    state.SkipWithError("cannot write the input");
    return;
  }
  for (auto _ : state) {
    int kind = -1;
    TriangleMesh* mesh = ImportFile(path.c_str(), &kind);
    if (mesh == nullptr) state.SkipWithError("read failed");
    ReleaseTriMeshModel(mesh);
  }
}

// assimp reads our file and writes binary PLY: its read plus its write, the
// peer figure for our read.
void BM_AssimpExport(benchmark::State& state, Format format) {
  if (std::system("command -v assimp >/dev/null 2>&1") != 0) {
    state.SkipWithError("assimp is not installed");
    return;
  }
  const std::string path = Files().Path(format);
  if (!std::filesystem::exists(path)) ExportFile(path.c_str(), BenchMesh(), format.type);
  const std::string command =
      "assimp export '" + path + "' '" + Files().dir + "/assimp_out.ply' -fplyb >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("assimp failed");
  }
}

int Register() {
  for (const Format& f : kFormats) {
    benchmark::RegisterBenchmark((std::string("Write/") + f.name).c_str(), BM_Write, f)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((std::string("Read/") + f.name).c_str(), BM_Read, f)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  for (const Format& f : kFormats) {
    if (f.type == kExportTgl) continue;  // assimp does not know tgl
    benchmark::RegisterBenchmark((std::string("AssimpExport/") + f.name).c_str(), BM_AssimpExport, f)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(2);
  }
  return 0;
}

const int registered = Register();

}  // namespace
