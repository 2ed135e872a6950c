// The 3D view's costs on the machine's display (run it under xvfb-run; pin
// it to two cores with taskset -c 0,1 and LP_NUM_THREADS=2 for the figures
// of the target machine): one frame of a 1M-triangle mesh drawn from the
// render buffers against the same frame sent corner by corner in
// immediate mode, side by side, at the zoom a new mesh gets and filling the
// view, with one long selected run and with many short ones; then the edit
// tools on that mesh filling the view: the split tool's rectangle over the
// whole view and one brush step of radius 20 pixels. Prints medians and 95th
// percentiles in milliseconds.
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/display.h"
#include "platform/window.h"
#include "shell/input_state.h"
#include "shell/main_wnd_proc.h"
#include "shell/mesh_slots.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "shell/view_presets.h"
#include "support/immediate_mesh_drawing.h"
#include "support/mesh_shapes.h"
#include "tarvel3d.h"
#include "timing.h"
#include "workspace/brush_selection.h"
#include "workspace/mesh_drawing.h"
#include "workspace/mesh_views.h"
#include "workspace/render_buffer.h"
#include "workspace/view_depth.h"
#include "workspace/view_projection.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::Ms;
using bench::Report;

// Times runs of work, each cleared first and finished with glFinish; the
// first run is thrown away.
std::vector<double> Measure(int runs, const std::function<void()>& work) {
  std::vector<double> samples;
  for (int i = 0; i <= runs; ++i) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    const auto start = Clock::now();
    work();
    glFinish();
    if (i > 0) {
      samples.push_back(Ms(Clock::now() - start));
    }
  }
  return samples;
}

// 1M triangles: a bumpy sphere of radius 50 with a colour per vertex and a
// tenth of its triangles selected.
void LoadMillionTriangles() {
  test_support::MeshData sphere = test_support::BumpyCubeSphere(289, 5);
  for (const Point3f& v : sphere.vertices) {
    sphere.colors.push_back({static_cast<uint8_t>(128 + 2 * v.x), static_cast<uint8_t>(128 + 2 * v.y),
                             static_cast<uint8_t>(128 + 2 * v.z)});
  }
  pObj[0] = test_support::MakeMesh(sphere).release();
  MeshNum = 0;
  SetupNewMesh();
  MeshNum = 1;
  const auto start = Clock::now();
  BuildRenderBuffer(pObj[0], &renderBuffers[0]);
  std::printf("render buffer of %d triangles built in %.1f ms\n", renderBuffers[0].triangleCount,
              Ms(Clock::now() - start));
  Report("render buffer rebuilt, same triangle count",
         Measure(5, [] { BuildRenderBuffer(pObj[0], &renderBuffers[0]); }));
  // After an edit that removed a tenth of the triangles, and back.
  test_support::MeshData fewer = test_support::Contents(pObj[0]);
  fewer.triangles.resize(fewer.triangles.size() * 9 / 10);
  auto edited = test_support::MakeMesh(fewer);
  Report("render buffer rebuilt, 10 % fewer and back", Measure(5, [&] {
           BuildRenderBuffer(edited.get(), &renderBuffers[0]);
           BuildRenderBuffer(pObj[0], &renderBuffers[0]);
         }));
  for (int t = 0; t < renderBuffers[0].triangleCount / 10; ++t) {
    renderBuffers[0].selected[t] = 1;
  }
  slotVisible[0] = true;
}

// One frame at zoom drawn by RenderMeshes and corner by corner in immediate
// mode, side by side: the two take turns, so a busy machine slows both
// alike; the ratio is taken per pair.
void FrameSideBySide(const char* what, double zoom) {
  ScaleObj = zoom;
  const OrthoBox box = DefaultViewBox();
  std::vector<double> arrays, immediate, ratios;
  for (int i = 0; i < 15; ++i) {
    arrays.push_back(Measure(1, [&] { RenderMeshes(renderBuffers, box, 0, kMeshSlots, slotVisible); })[0]);
    immediate.push_back(Measure(
        1, [&] { test_support::RenderMeshesImmediate(renderBuffers, box, 0, kMeshSlots, slotVisible); })[0]);
    ratios.push_back(arrays.back() / immediate.back());
  }
  char name[96];
  std::snprintf(name, sizeof(name), "RenderMeshes, %s", what);
  Report(name, arrays);
  std::snprintf(name, sizeof(name), "same frame, immediate mode, %s", what);
  Report(name, immediate);
  std::printf("%-52s median %8.2f\n", "RenderMeshes / immediate (per pair)", Median(ratios));
}

}  // namespace

int main(int argc, char** argv) {
  if (!platform::OpenDisplay(argc, argv)) {
    std::fprintf(stderr, "no display: run under xvfb-run -s \"-screen 0 1920x1080x24\"\n");
    return 1;
  }
  const platform::Rect desktop = GetDesktopRect();
  platform::WindowFailure failure;
  auto window = platform::Window::Create({"workspace bench", 1900, 1000, &MainWndProc}, &failure);
  if (window == nullptr) {
    std::fprintf(stderr, "no window\n");
    return 1;
  }
  window->Show(true);
  MSG msg;
  while (!window->IsExposed()) {
    platform::WaitForMessage(10);
    platform::PeekMessage(&msg);
  }
  deviceContext = &window->Dc();
  InitGL();
  iWidth = window->ClientRect().Width();
  iHeight = window->ClientRect().Height();
  std::printf("view %d x %d (desktop %d x %d)\n", iWidth, iHeight, desktop.Width(), desktop.Height());
  ResizeViewport(iWidth, iHeight);
  InitLightParameters(&lightParameters);
  std::copy(kStartViewRotation, kStartViewRotation + 9, CameraRotate);
  LoadMillionTriangles();

  // The frame with a tenth of the mesh selected in one run, at the zoom a
  // new mesh gets and filling the view; then with 1,000 short selected runs
  // spread over the mesh, as brush strokes leave them.
  FrameSideBySide("zoom 0.8", 0.8);
  FrameSideBySide("zoom 8.0", 8.0);
  std::fill_n(renderBuffers[0].selected, renderBuffers[0].triangleCount, 0);
  for (int t = 0; t < renderBuffers[0].triangleCount; t += renderBuffers[0].triangleCount / 1000) {
    std::fill_n(renderBuffers[0].selected + t, 50, 1);
  }
  FrameSideBySide("zoom 0.8, 1,000 selected runs", 0.8);
  // The first frame after an edit also folds the rebuilt buffer's corners
  // into its vertices.
  std::vector<double> afterRebuild;
  for (int i = 0; i < 5; ++i) {
    BuildRenderBuffer(pObj[0], &renderBuffers[0]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    const auto start = Clock::now();
    RenderMeshes(renderBuffers, DefaultViewBox(), 0, kMeshSlots, slotVisible);
    glFinish();
    afterRebuild.push_back(Ms(Clock::now() - start));
  }
  Report("RenderMeshes, first frame after a rebuild", afterRebuild);

  // The edit tools with the mesh filling the view, the brush tool active (its
  // frames keep the view's depths).
  ScaleObj = 10;
  editMode = kSmoothBrushMode;
  const OrthoBox box = DefaultViewBox();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  RenderMeshes(renderBuffers, box, 0, kMeshSlots, slotVisible);
  glFinish();
  Report("keeping the view's depths (per frame)", Measure(9, [] { KeepViewDepth(); }));
  RenderMeshes(renderBuffers, box, 0, kMeshSlots, slotVisible);
  std::vector<double> rectangle;
  for (int i = 0; i < 9; ++i) {
    std::fill_n(renderBuffers[0].selected, renderBuffers[0].triangleCount, 0);
    const auto start = Clock::now();
    SelectTrianglesInRect({0, 0}, {iWidth, iHeight});
    rectangle.push_back(Ms(Clock::now() - start));
  }
  Report("split rectangle over the whole view", rectangle);
  std::vector<double> brush;
  int node = 0;
  int triangle = 0;
  for (int i = 0; i < 21; ++i) {
    const auto start = Clock::now();
    BrushSelect(iWidth / 2 + 7 * (i - 10), iHeight / 2 + 3 * (i - 10), 20, pObj, renderBuffers, MeshNum,
                &node, &triangle, false, 1);
    brush.push_back(Ms(Clock::now() - start));
  }
  Report("brush step, radius 20 pixels", brush);
  window->SwapBuffers();
  return 0;
}
