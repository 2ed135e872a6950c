// The fusion engine at work: a volume fused from a full turn (one view every
// 3 degrees) of a 100 x 80 x 70 mm ellipsoid at the middle preset, then one
// frame's UpdateVolume, one UpdateXformMatrix step, OrthographicView at
// 640x480 and 1280x720, the three together as one accepted frame, tracking
// and integration after the workers slept, and ConstructTriangleMesh; each
// with 1, 2 and 4 workers (the first argument).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

#include "reconstruction/rigid_pose.h"
#include "support/synthetic_surfaces.h"
#include "tarvel3d/merger_mt.h"

namespace {

constexpr double kAxisDepthMm = 325.0;     // the turning axis crosses the optical axis here
constexpr double kSampleSpacingMm = 0.65;  // a 640x480 pixel at 325 mm
constexpr int kViewsPerTurn = 120;

struct Scene {
  std::unique_ptr<MergerMT> engine;
  synthetic::PointSet frame;  // what the camera sees at the benchmarked view
  double pose[12];
};

// The view at turn angle `degrees`: the object's samples seen by the camera,
// and the true pose mapping them back into the world.
// Points come in the camera's raster order (rows of kSampleSpacingMm, then
// x), as a frame's point grid delivers them.
synthetic::PointSet View(const synthetic::PointSet& object, double degrees, double pose[12]) {
  GetTransformByEuler(0, degrees, 0, 0, 0, kAxisDepthMm, 0, 0, 0, pose);
  const synthetic::PointSet seen = synthetic::FacingCamera(synthetic::SeenFrom(object, pose));
  std::vector<int> order(seen.size());
  std::iota(order.begin(), order.end(), 0);
  auto row = [&](int i) { return static_cast<int>(std::floor(-seen.points[3 * i + 1] / kSampleSpacingMm)); };
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    return row(a) != row(b) ? row(a) < row(b) : seen.points[3 * a] < seen.points[3 * b];
  });
  synthetic::PointSet sorted;
  for (int i : order) {
    sorted.points.insert(sorted.points.end(), &seen.points[3 * i], &seen.points[3 * i] + 3);
    sorted.normals.insert(sorted.normals.end(), &seen.normals[3 * i], &seen.normals[3 * i] + 3);
    sorted.colors.insert(sorted.colors.end(), &seen.colors[3 * i], &seen.colors[3 * i] + 3);
  }
  return sorted;
}

Scene& FusedScene() {
  static Scene scene = [] {
    Scene s;
    const double centre[3] = {0, 0, kAxisDepthMm}, radii[3] = {50, 40, 35};
    const synthetic::PointSet object = synthetic::SampleEllipsoid(centre, radii, kSampleSpacingMm);
    s.engine = std::make_unique<MergerMT>(1.0f, 5000, 5000, 5000, 0.0f, 0.0f, 325.0f, true, 0);
    s.engine->SetWorkerThreadNum(4);
    s.engine->Set3DDataCharacteristics(1.0f, 1.0f);
    s.engine->SetSearchRanges(20.0f);
    s.engine->SetColorSpreadRange(0.5f);
    s.engine->ResetVolume();
    for (int k = 0; k < kViewsPerTurn; ++k) {
      double pose[12];
      synthetic::PointSet view = View(object, 360.0 * k / kViewsPerTurn, pose);
      s.engine->AssignPointAndNormal(view.points.data(), view.normals.data(), view.colors.data(),
                                     view.size());
      s.engine->UpdateVolume(pose);
    }
    s.frame = View(object, 47.0, s.pose);
    return s;
  }();
  return scene;
}

// Preview scale that fits the object into the image height, mm per pixel.
float FittedScale(int height) { return 110.0f / static_cast<float>(height); }

Scene& Prepare(benchmark::State& state) {
  Scene& s = FusedScene();
  s.engine->SetWorkerThreadNum(static_cast<int>(state.range(0)));
  s.engine->AssignPointAndNormal(s.frame.points.data(), s.frame.normals.data(), s.frame.colors.data(),
                                 s.frame.size());
  state.counters["points"] = s.frame.size();
  return s;
}

void BM_UpdateVolume(benchmark::State& state) {
  Scene& s = Prepare(state);
  for (auto _ : state) benchmark::DoNotOptimize(s.engine->UpdateVolume(s.pose));
}
BENCHMARK(BM_UpdateVolume)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UpdateXformMatrix(benchmark::State& state) {
  Scene& s = Prepare(state);
  double newPose[12], error = 0;
  int matched = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(s.engine->UpdateXformMatrix(s.pose, newPose, &error, &matched));
  state.counters["matched"] = matched;
}
BENCHMARK(BM_UpdateXformMatrix)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OrthographicView(benchmark::State& state) {
  Scene& s = Prepare(state);
  const int width = static_cast<int>(state.range(1)), height = width == 640 ? 480 : 720;
  s.engine->SetViewingParams(FittedScale(height), width, height, width / 2, height / 2);
  std::vector<unsigned char> image(3 * static_cast<size_t>(width) * height);
  for (auto _ : state) s.engine->OrthographicView(s.pose, true, nullptr, nullptr, image.data());
}
BENCHMARK(BM_OrthographicView)
    ->ArgsProduct({{1, 2, 4}, {640, 1280}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One accepted frame at 640x480: one ICP step, fusion and the preview.
void BM_FrameTrackIntegratePreview(benchmark::State& state) {
  Scene& s = Prepare(state);
  s.engine->SetViewingParams(FittedScale(480), 640, 480, 320, 240);
  std::vector<unsigned char> image(3 * 640 * 480);
  double newPose[12], error = 0;
  int matched = 0;
  for (auto _ : state) {
    s.engine->UpdateXformMatrix(s.pose, newPose, &error, &matched);
    s.engine->UpdateVolume(s.pose);
    s.engine->OrthographicView(s.pose, true, nullptr, nullptr, image.data());
  }
}
BENCHMARK(BM_FrameTrackIntegratePreview)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Between frames the scan pipeline filters and meshes the next frame on the
// caller's thread, and the workers go to sleep: one ICP step and the
// integration after such a pause (kIdleBetweenFramesMs, not timed) show
// what waking them costs.
constexpr int kIdleBetweenFramesMs = 5;
void BM_TrackIntegrateAfterIdle(benchmark::State& state) {
  Scene& s = Prepare(state);
  double newPose[12], error = 0;
  int matched = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::milliseconds(kIdleBetweenFramesMs));
    state.ResumeTiming();
    s.engine->UpdateXformMatrix(s.pose, newPose, &error, &matched);
    s.engine->UpdateVolume(s.pose);
  }
}
BENCHMARK(BM_TrackIntegrateAfterIdle)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConstructTriangleMesh(benchmark::State& state) {
  Scene& s = Prepare(state);
  constexpr int kMaxVertices = 4000000, kMaxTriangles = 10000000;  // the scan pipeline's buffers
  std::vector<float> vertices(3 * static_cast<size_t>(kMaxVertices));
  std::vector<unsigned char> colors(3 * static_cast<size_t>(kMaxVertices));
  std::vector<int> triangles(3 * static_cast<size_t>(kMaxTriangles));
  int nV = 0, nT = 0;
  for (auto _ : state)
    s.engine->ConstructTriangleMesh(vertices.data(), colors.data(), kMaxVertices, &nV, triangles.data(),
                                    kMaxTriangles, &nT);
  state.counters["vertices"] = nV;
  state.counters["triangles"] = nT;
}
BENCHMARK(BM_ConstructTriangleMesh)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
