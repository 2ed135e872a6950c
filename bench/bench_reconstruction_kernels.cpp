// Single-thread throughput of the fusion kernels on a 640x480 frame of points
// with normals: integration into the colour volume, and one ICP accumulation
// pass against a volume fused from the same view. Points per second per core.

#include <benchmark/benchmark.h>

#include <cstring>

#include "reconstruction/fusion/grain_volume.h"
#include "reconstruction/rigid_pose.h"
#include "support/synthetic_surfaces.h"

namespace {

const double kIdentity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

// A 640 x 480 grid of relief samples 0.2 mm apart (a 128 x 96 mm patch).
const synthetic::PointSet& Frame() {
  static const synthetic::PointSet frame = [] {
    synthetic::PointSet set;
    const synthetic::Relief relief;
    for (int v = 0; v < 480; ++v)
      for (int u = 0; u < 640; ++u) {
        const double x = (u - 320) * 0.2, y = (v - 240) * 0.2;
        double hx, hy;
        const double z = relief.Height(x, y, &hx, &hy);
        set.Add(x, y, z, hx, hy, -1.0);
      }
    return set;
  }();
  return frame;
}

// The pipeline's middle preset: 1 mm voxels, 1 mm noise, spread 0.5 voxel.
std::unique_ptr<ColorGrainVolume> MiddlePresetVolume() {
  auto volume = std::make_unique<ColorGrainVolume>(1.0f, 5000, 5000, 5000, 0.0f, 0.0f, 325.0f, 0);
  volume->Set3DDataCharacteristics(1.0f, 1.0f);
  volume->SetColorSpreadRange(0.5f);
  volume->SetSearchRanges(20.0f);
  return volume;
}

void BM_IntegrateFrame(benchmark::State& state) {
  const synthetic::PointSet& frame = Frame();
  auto volume = MiddlePresetVolume();
  for (auto _ : state) {
    DataLimits limits;
    benchmark::DoNotOptimize(volume->Integrate(kIdentity, frame.points.data(), frame.normals.data(),
                                               frame.colors.data(), frame.size(), &limits));
  }
  state.counters["points/s"] =
      benchmark::Counter(double(frame.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IntegrateFrame)->Unit(benchmark::kMillisecond);

void BM_IcpAccumulationPass(benchmark::State& state) {
  const synthetic::PointSet& frame = Frame();
  auto volume = MiddlePresetVolume();
  DataLimits limits;
  volume->Integrate(kIdentity, frame.points.data(), frame.normals.data(), frame.colors.data(), frame.size(),
                    &limits);
  double pose[12];
  GetTransformByEuler(0.7, -0.5, 0.4, 0, 0, 200, 0.5, -0.3, 0.6, pose);
  volume->SetTrackingPose(pose);
  IcpChunkSums sums;
  for (auto _ : state) {
    volume->AccumulateIcp(frame.points.data(), frame.normals.data(), frame.size(), &sums);
    benchmark::DoNotOptimize(sums.matched);
  }
  state.counters["matched"] = sums.matched;
  state.counters["points/s"] =
      benchmark::Counter(double(frame.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IcpAccumulationPass)->Unit(benchmark::kMillisecond);

}  // namespace
