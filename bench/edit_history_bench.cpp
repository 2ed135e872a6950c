// Costs of the edit commands on a 1M-triangle coloured mesh: the work around
// one edit (the history snapshot written or read plus slot 0's render buffer
// rebuilt) for delete, fill holes, step back and redo, and the GLB export
// through the converter main.py of the run tree. Prints medians and maxima in
// milliseconds.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "shell/input_state.h"
#include "shell/mesh_history.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "support/mesh_builder.h"
#include "support/mesh_shapes.h"
#include "support/temp_folder.h"
#include "tarvel3d.h"
#include "workspace/edit_commands.h"
#include "workspace/glb_conversion.h"
#include "workspace/mesh_history_steps.h"
#include "workspace/render_buffer.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Report(const char* name, std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  std::printf("%-40s median %9.1f ms   max %9.1f ms   (%zu runs)\n", name, samples[samples.size() / 2],
              samples.back(), samples.size());
}

Clock::duration Timed(const std::function<void()>& work) {
  const Clock::time_point start = Clock::now();
  work();
  return Clock::now() - start;
}

std::vector<double> Measure(int runs, const std::function<void()>& work) {
  std::vector<double> samples;
  for (int i = 0; i < runs; ++i) samples.push_back(Ms(Timed(work)));
  return samples;
}

// Runs that time a part of their work themselves.
std::vector<double> MeasurePart(int runs, const std::function<Clock::duration()>& work) {
  std::vector<double> samples;
  for (int i = 0; i < runs; ++i) samples.push_back(Ms(work()));
  return samples;
}

// A 707 x 707 grid of 0.1 mm squares (999,698 triangles) with colours and
// a gentle wave, so every triangle differs.
test_support::MeshData MillionTriangles() {
  test_support::MeshData m = test_support::Grid(707, 707);
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    Point3f& p = m.vertices[i];
    p = {p.x * 0.1f, p.y * 0.1f, 2.0f * std::sin(p.x * 0.05f) * std::cos(p.y * 0.07f)};
    m.colors.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 200});
  }
  return m;
}

}  // namespace

int main() {
  test_support::TempFolder folder;
  std::snprintf(workFolder, sizeof(workFolder), "%s", folder.Path().c_str());
  std::snprintf(configFolder, sizeof(configFolder), "%s", (folder.Path() / "Config_files").c_str());
  fs::create_directories(fs::path(configFolder) / "tmp");
  fs::copy_file(fs::path(TARVEL_RUN_DIR) / "main.py", folder.Path() / "main.py");
  auto mesh = test_support::MakeMesh(MillionTriangles());
  int triangles = 0;
  mesh->GetTriangleBuffer(&triangles);
  std::printf("mesh: %d triangles\n", triangles);

  // The work around one edit of slot 0: the snapshot written (delete, fill
  // holes) or read (step back, redo) and the render buffer rebuilt. The edit
  // itself (the library's deletion or hole filling) is timed apart.
  pObj[0] = mesh.release();
  MeshNum = 1;
  BuildRenderBuffer(pObj[0], &renderBuffers[0]);
  Report("snapshot write (RecordMeshHistory)", Measure(5, [] { RecordMeshHistory(pObj[0]); }));
  Report("snapshot read (ImportFile of 0.tgl)", Measure(5, [] {
           int kind = 0;
           ReleaseTriMeshModel(ImportFile(SnapshotPath(0).c_str(), &kind));
         }));
  // Snapshots carry no normals: a mesh read back gets them anew when its
  // render buffer is built.
  Report("normals of a read snapshot (GenerateNormal)", MeasurePart(5, [] {
           int kind = 0;
           TriangleMesh* read = ImportFile(SnapshotPath(0).c_str(), &kind);
           const Clock::time_point start = Clock::now();
           GenerateNormal(read);
           const Clock::duration took = Clock::now() - start;
           ReleaseTriMeshModel(read);
           return took;
         }));
  // The edits rebuild into the arrays the buffer has; a first build (after
  // a free) writes fresh memory.
  Report("render buffer first build (fresh arrays)", Measure(5, [] {
           FreeRenderBuffer(&renderBuffers[0]);
           BuildRenderBuffer(pObj[0], &renderBuffers[0]);
         }));
  Report("render buffer rebuild (arrays kept)",
         Measure(5, [] { BuildRenderBuffer(pObj[0], &renderBuffers[0]); }));
  ClearMeshHistoryFiles();
  std::vector<double> deletes, fills, steps, redos;
  for (int run = 0; run < 3; ++run) {
    for (int t = run; t < renderBuffers[0].triangleCount; t += 1000) renderBuffers[0].selected[t] = 1;
    deletes.push_back(Ms(Timed([] { ExecuteEditCommand(10); })));
    fills.push_back(Ms(Timed([] { ExecuteEditCommand(13); })));
    steps.push_back(Ms(Timed([] { ExecuteEditCommand(2); })));
    redos.push_back(Ms(Timed([] { RedoEditStep(); })));
  }
  Report("delete: whole command", deletes);
  Report("fill holes: whole command", fills);
  Report("step back: snapshot read + rebuild", steps);
  Report("redo: snapshot read + rebuild", redos);

  // The GLB export's parts: the converter's input, then the converter alone.
  const std::string plyPath = folder.Path("test.ply");
  Report("GLB: test.ply written (ExportFile, PLY ASCII)",
         Measure(3, [&] { ExportFile(plyPath.c_str(), pObj[0], kExportPlyAscii); }));
  Report("GLB: main.py alone", Measure(3, [&] {
           const std::string command = "cd '" + folder.Path().string() + "' && python3 main.py > /dev/null";
           if (std::system(command.c_str()) != 0) std::printf("main.py failed\n");
         }));
  std::string why;
  Report("GLB export (ExportFile + main.py + move)", Measure(3, [&] {
           if (!ConvertToGlb(pObj[0], workFolder, folder.Path("out.glb"), why))
             std::printf("failed: %s\n", why.c_str());
         }));
  return 0;
}
