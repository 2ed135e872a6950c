// The window procedure's mesh work on a 1M-triangle mesh in slot 0, without
// drawing: one wheel notch (zoom about the triangle under the mouse: two
// picks) and the smoothing brush's release with the knob at 100 (ten
// averaging passes over about 10k brushed triangles).
#include <benchmark/benchmark.h>

#include <vector>

#include "shell/brush_smoothing.h"
#include "shell/input_state.h"
#include "shell/main_wnd_proc.h"
#include "shell/smooth_slider.h"
#include "shell/workspace_operations.h"
#include "support/mesh_builder.h"
#include "support/mesh_shapes.h"
#include "tarvel3d.h"

namespace {

// 708 x 708 squares: 1,002,528 triangles, a bumpy plate 708 mm wide.
constexpr int kGridSide = 708;
// About 10k triangles of brushed area: a 70 x 70 square block.
constexpr int kBrushSide = 70;

std::unique_ptr<TriangleMesh> MillionTriangles() {
  test_support::MeshData grid = test_support::Grid(kGridSide, kGridSide);
  for (size_t v = 0; v < grid.vertices.size(); ++v) {
    grid.vertices[v].x -= kGridSide / 2;
    grid.vertices[v].y -= kGridSide / 2;
    grid.vertices[v].z = static_cast<float>((v * 7919) % 13) * 0.05f;
  }
  return test_support::MakeMesh(grid);
}

void PutInSlotZero(TriangleMesh* mesh) {
  pObj[0] = mesh;
  MeshNum = 1;
  iWidth = 1280;
  iHeight = 720;
  ScaleObj = 1.0;
}

void BM_WheelNotch(benchmark::State& state) {
  const auto mesh = MillionTriangles();
  PutInSlotZero(mesh.get());
  dragPosition = PointF{700.0f, 380.0f};
  int direction = 1;
  for (auto _ : state) {
    // In and out in turn, so the zoom stays where a pick hits the plate.
    MainWndProc(nullptr, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<unsigned>(direction * WHEEL_DELTA)), 0);
    direction = -direction;
  }
  pObj[0] = nullptr;
  MeshNum = 0;
}
BENCHMARK(BM_WheelNotch)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<unsigned char> brushed;

void BM_BrushReleaseKnob100(benchmark::State& state) {
  const auto mesh = MillionTriangles();
  PutInSlotZero(mesh.get());
  workspaceOperations.slotSelection = [](int, int* count) {
    *count = static_cast<int>(brushed.size());
    return brushed.data();
  };
  smoothSlider.knobOffset = 100;
  for (auto _ : state) {
    state.PauseTiming();
    brushed.assign(2u * kGridSide * kGridSide, 0);
    for (int row = 300; row < 300 + kBrushSide; ++row) {
      for (int column = 2 * 300; column < 2 * (300 + kBrushSide); ++column)
        brushed[row * 2 * kGridSide + column] = 1;
    }
    state.ResumeTiming();
    SmoothBrushedArea();
  }
  workspaceOperations = WorkspaceOperations{};
  pObj[0] = nullptr;
  MeshNum = 0;
}
BENCHMARK(BM_BrushReleaseKnob100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
