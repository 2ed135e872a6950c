// Mesh comparison at scan size: a compared mesh of about 100k vertices
// against a reference of about 200k triangles. Signed distances through the
// comparison (4 threads) and directly through CCCoreLib with 1, 2 and 4
// threads for the speed-up; ICP registration with the sampling limit 50 000,
// with and without retriangulation of the model, through the comparison (the
// figure the user waits for) and through the driver (iterations, RMS).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QThreadPool>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <vector>

#include "comparison/cc_generic_cloud.h"
#include "comparison/cc_generic_mesh.h"
#include "comparison/cccorelib.h"
#include "comparison/comparison_loading.h"
#include "comparison/icp_registration.h"
#include "comparison/point_pair_registration.h"

namespace {

using comparison_test::MeshData;

// 316 x 316 cells: 100 489 vertices, 199 712 triangles.
constexpr int kCells = 316;

float Surface(float x, float y) {
  return 6.0f * std::exp(-((x - 10) * (x - 10) + (y + 8) * (y + 8)) / 300.0f) +
         3.0f * std::exp(-((x + 18) * (x + 18) + (y - 12) * (y - 12)) / 120.0f) + 0.04f * x +
         0.3f * std::sin(0.2f * x) * std::cos(0.15f * y);
}

// The reference spans 100 mm; the compared "scan" samples the same surface
// on a shifted, smaller grid, lifted by 0.2 mm.
const MeshData& Reference() {
  static const MeshData mesh = comparison_test::HeightField(kCells, 50, Surface);
  return mesh;
}

const MeshData& Compared() {
  static const MeshData mesh = comparison_test::HeightField(
      kCells, 40, [](float x, float y) { return Surface(x + 0.7f, y - 0.3f) + 0.2f; });
  return mesh;
}

// The compared surface where it belongs, and a little off, as after the
// point-pair alignment.
const MeshData& Aligned() {
  static const MeshData mesh = comparison_test::HeightField(kCells, 40, Surface);
  return mesh;
}

const MeshData& Misaligned() {
  static const double T[3] = {0.4, -0.3, 0.25};
  static const MeshData mesh =
      comparison_test::Moved(Aligned(), comparison_test::Rotation(0.2, -0.4, 1, 0.015), T);
  return mesh;
}

struct VertexError {
  double largest = 0, mean = 0;  // mm
};

// How far the vertices are from where they belong.
VertexError ErrorOf(const Point3f* v, const MeshData& truth) {
  VertexError error;
  for (size_t i = 0; i < truth.vertices.size(); ++i) {
    const double dx = v[i].x - truth.vertices[i].x, dy = v[i].y - truth.vertices[i].y,
                 dz = v[i].z - truth.vertices[i].z;
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    error.largest = std::max(error.largest, d);
    error.mean += d;
  }
  error.mean /= static_cast<double>(truth.vertices.size());
  return error;
}

VertexError ErrorOf(TriangleMesh* mesh, const MeshData& truth) {
  return ErrorOf(mesh->GetVertexBuffer(nullptr), truth);
}

// CPU seconds of all threads of the process so far.
double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// The library's progress lines would drown the results.
class QuietStdout {
 public:
  QuietStdout() : saved(std::cout.rdbuf(nullptr)) {}
  ~QuietStdout() { std::cout.rdbuf(saved); }

 private:
  std::streambuf* saved;
};

// An adapter over a mesh made once and kept for the whole run (its
// construction prints a line, which would break the benchmark's table).
ulvo::ULVOccGenericMesh* KeptAdapter(const comparison_test::MeshData& data) {
  static std::vector<std::unique_ptr<TriangleMesh>> sources;
  sources.push_back(comparison_test::MakeMesh(data));
  QuietStdout quiet;
  return new ulvo::ULVOccGenericMesh(sources.back().get());
}

comparison_test::LoadedComparison& Loaded() {
  static auto* loaded = [] {
    QuietStdout quiet;
    return new comparison_test::LoadedComparison(Reference(), Compared());
  }();
  return *loaded;
}

void BM_ComputeMeshDistances(benchmark::State& state) {
  comparison_test::LoadedComparison& loaded = Loaded();
  if (!loaded.ok) state.SkipWithError("meshes not loaded");
  for (auto _ : state) {
    QuietStdout quiet;
    if (!loaded.comparison.ComputeMeshDistances(true)) state.SkipWithError("distances failed");
  }
  state.counters["vertices"] = static_cast<double>(Compared().vertices.size());
  state.counters["triangles"] = static_cast<double>(Reference().triangles.size());
}
BENCHMARK(BM_ComputeMeshDistances)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// The CCCoreLib call alone (no octree rebuild, no pause), by thread count;
// 0 is the single-threaded code path.
void BM_DistanceThreads(benchmark::State& state) {
  static auto* reference = KeptAdapter(Reference());
  static auto* compared = KeptAdapter(Compared());
  static auto* cloud = new ulvo::ULVOccGenericCloud(compared);
  CCCoreLib::DistanceComputationTools::Cloud2MeshDistanceComputationParams params;
  params.octreeLevel = 7;
  params.signedDistances = true;
  params.multiThread = state.range(0) > 0;
  params.maxThreadCount = static_cast<int>(state.range(0));
  const double cpuStart = ProcessCpuSeconds();
  const auto wallStart = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (CCCoreLib::DistanceComputationTools::computeCloud2MeshDistance(cloud, reference, params) < 0)
      state.SkipWithError("distances failed");
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  state.counters["pool_threads"] = QThreadPool::globalInstance()->maxThreadCount();
  // Busy threads on average: how much of the run was really parallel.
  state.counters["cpu_per_wall"] = (ProcessCpuSeconds() - cpuStart) / wall;
}
BENCHMARK(BM_DistanceThreads)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);

// The registration ends when the RMS decreases by less than the criterion
// (1e-5, 1e-4 and 1e-3 mm) or after 20 iterations.
float Criterion(const benchmark::State& state) {
  return std::pow(10.0f, -static_cast<float>(state.range(1)));
}

void BM_Register(benchmark::State& state) {
  comparison_test::LoadedComparison& loaded = Loaded();
  static std::unique_ptr<TriangleMesh> misaligned = comparison_test::MakeMesh(Misaligned());
  const bool retriangulate = state.range(0) != 0;
  VertexError before, after;
  for (auto _ : state) {
    state.PauseTiming();
    {
      QuietStdout quiet;
      loaded.comparison.setCompMesh(misaligned.get());
    }
    before = ErrorOf(static_cast<TriangleMesh*>(loaded.comparison.getCompMesh()), Aligned());
    state.ResumeTiming();
    {
      QuietStdout quiet;
      if (!loaded.comparison.Register(Criterion(state), 50000, retriangulate))
        state.SkipWithError("registration failed");
    }
    state.PauseTiming();
    after = ErrorOf(static_cast<TriangleMesh*>(loaded.comparison.getCompMesh()), Aligned());
    state.ResumeTiming();
  }
  state.counters["error_before_mm"] = before.largest;
  state.counters["mean_error_before_mm"] = before.mean;
  state.counters["error_after_mm"] = after.largest;
  state.counters["mean_error_after_mm"] = after.mean;
}
BENCHMARK(BM_Register)
    ->ArgNames({"retriangulate", "criterion_exp"})
    ->ArgsProduct({{0, 1}, {5, 4, 3}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The driver alone on the same meshes, for what the comparison does not
// show: iterations and the final RMS. The error applies the delivered
// transformation to the misaligned vertices.
void BM_RegistrationDriver(benchmark::State& state) {
  static auto* reference = KeptAdapter(Reference());
  static auto* misaligned = KeptAdapter(Misaligned());
  const bool retriangulate = state.range(0) != 0;
  ulvo::ScaledTransformation trans;
  double scale = 1, rms = 0;
  unsigned points = 0;
  ulvo::ULVO_RegistrationTools::IcpOutcome outcome;
  for (auto _ : state) {
    QuietStdout quiet;
    trans = ulvo::ScaledTransformation();
    if (!ulvo::ULVO_RegistrationTools::ICP(misaligned, reference, trans, scale, rms, points, Criterion(state),
                                           50000, retriangulate, outcome))
      state.SkipWithError("registration failed");
  }
  std::vector<Point3f> moved(Misaligned().vertices);
  if (outcome.delivered) {
    for (Point3f& p : moved) p = ulvo::ApplyScaledTransformation(trans, p);
  }
  const VertexError after = ErrorOf(moved.data(), Aligned());
  state.counters["iterations"] = outcome.iterations;
  state.counters["final_rms_mm"] = rms;
  state.counters["error_after_mm"] = after.largest;
  state.counters["mean_error_after_mm"] = after.mean;
}
BENCHMARK(BM_RegistrationDriver)
    ->ArgNames({"retriangulate", "criterion_exp"})
    ->ArgsProduct({{0, 1}, {5, 4, 3}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
