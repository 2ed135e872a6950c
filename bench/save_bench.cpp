// How long the save command blocks on a 4-million-triangle coloured mesh:
// each writer the save dialog offers (through ExportFile) and the GLB
// export through the run tree's converter main.py. A save that takes more
// than a moment runs beside a window that keeps answering; these figures
// say which ones do. Prints medians and maxima in milliseconds.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shell/startup.h"
#include "support/mesh_builder.h"
#include "support/mesh_shapes.h"
#include "support/temp_folder.h"
#include "tarvel3d.h"
#include "workspace/glb_conversion.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kRuns = 3;
// 1414 x 1414 squares: 3,998,792 triangles on 2,002,225 vertices.
constexpr int kGridSquares = 1414;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Report(const std::string& name, std::vector<double> samples, double megabytes) {
  std::sort(samples.begin(), samples.end());
  std::printf("%-28s median %9.1f ms   max %9.1f ms   %8.1f MB   (%zu runs)\n", name.c_str(),
              samples[samples.size() / 2], samples.back(), megabytes, samples.size());
}

std::vector<double> Measure(const std::function<void()>& work) {
  std::vector<double> samples;
  for (int i = 0; i < kRuns; ++i) {
    const Clock::time_point start = Clock::now();
    work();
    samples.push_back(Ms(Clock::now() - start));
  }
  return samples;
}

// A gentle wave over 0.1 mm squares with colours, so every vertex differs.
test_support::MeshData FourMillionTriangles() {
  test_support::MeshData m = test_support::Grid(kGridSquares, kGridSquares);
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    Point3f& p = m.vertices[i];
    p = {p.x * 0.1f, p.y * 0.1f, 2.0f * std::sin(p.x * 0.05f) * std::cos(p.y * 0.07f)};
    m.colors.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 200});
  }
  return m;
}

double Megabytes(const fs::path& file) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  return error ? 0.0 : static_cast<double>(size) / 1e6;
}

}  // namespace

int main() {
  test_support::TempFolder folder;
  std::snprintf(workFolder, sizeof(workFolder), "%s", folder.Path().c_str());
  fs::copy_file(fs::path(TARVEL_RUN_DIR) / "main.py", folder.Path() / "main.py");
  auto mesh = test_support::MakeMesh(FourMillionTriangles());
  int triangles = 0, vertices = 0;
  mesh->GetTriangleBuffer(&triangles);
  mesh->GetVertexBuffer(&vertices);
  std::printf("mesh: %d triangles, %d vertices\n", triangles, vertices);

  const struct {
    const char* name;
    unsigned type;
    const char* file;
  } writers[] = {
      {"PLY ASCII", kExportPlyAscii, "out_ascii.ply"},
      {"PLY binary", kExportPlyBinaryLittleEndian, "out.ply"},
      {"OBJ", kExportObj, "out.obj"},
      {"STL ASCII", kExportStlAscii, "out_ascii.stl"},
      {"STL binary", kExportStlBinary, "out.stl"},
  };
  for (const auto& w : writers) {
    const std::string path = folder.Path(w.file);
    const std::vector<double> samples = Measure([&] {
      if (!ExportFile(path.c_str(), mesh.get(), w.type)) std::printf("%s failed\n", w.name);
    });
    Report(w.name, samples, Megabytes(path));
    fs::remove(path);
  }
  const std::string glb = folder.Path("out.glb");
  std::string why;
  const std::vector<double> samples = Measure([&] {
    if (!ConvertToGlb(mesh.get(), workFolder, glb, why)) std::printf("GLB failed: %s\n", why.c_str());
  });
  Report("GLB (test.ply + main.py)", samples, Megabytes(glb));
  return 0;
}
