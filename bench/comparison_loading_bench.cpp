// The comparison menu's same-cloud check on two loaded meshes of 1M vertices
// each: identical (every vertex read, the slowest case) and differing in the
// last vertex. The check logs one line per call; the log is silenced while
// timing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <iostream>
#include <sstream>

#include "comparison/comparison_loading.h"
#include "support/mesh_shapes.h"
#include "workspace/comparison_loading.h"

namespace {

using comparison_test::LoadedComparison;
using test_support::MeshData;

// A 999 x 999 grid with a gentle wave: 1,000,000 vertices.
MeshData MillionVertices() {
  MeshData m = test_support::Grid(999, 999);
  for (Point3f& p : m.vertices) {
    p = {p.x * 0.1f, p.y * 0.1f, 2.0f * std::sin(p.x * 0.05f) * std::cos(p.y * 0.07f)};
  }
  return m;
}

void RunSameCloud(benchmark::State& state, bool lastVertexMoved) {
  const MeshData reference = MillionVertices();
  MeshData compared = reference;
  if (lastVertexMoved) compared.vertices.back().z += 0.5f;
  LoadedComparison loaded(reference, compared);
  if (!loaded.ok) {
    state.SkipWithError("the meshes could not be loaded");
    return;
  }
  std::ostringstream log;
  std::streambuf* console = std::cout.rdbuf(log.rdbuf());
  bool same = false;
  for (auto _ : state) {
    same = IsSameCloud(&loaded.comparison);
    benchmark::DoNotOptimize(same);
    log.str("");
  }
  std::cout.rdbuf(console);
  state.counters["vertices"] = static_cast<double>(reference.vertices.size());
  state.counters["same"] = same;
}

void BM_IsSameCloudIdentical(benchmark::State& state) { RunSameCloud(state, false); }
void BM_IsSameCloudLastVertexMoved(benchmark::State& state) { RunSameCloud(state, true); }

BENCHMARK(BM_IsSameCloudIdentical)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsSameCloudLastVertexMoved)->Unit(benchmark::kMillisecond);

}  // namespace
