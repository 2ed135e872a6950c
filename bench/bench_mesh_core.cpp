// Mesh core on a closed 1,000,000-triangle sphere: adjacency table build,
// boundary labels, normals, a breadth-first walk over everything and one
// pick at the centre of a 1900 x 1000 view.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "support/mesh_builder.h"
#include "tarvel3d.h"

namespace {

// Rings 1 to 500 hold 1000 vertices each, plus two poles: 500,002 vertices; the caps give 2 x 1000
// triangles and the 499 bands between rings 998,000, 1,000,000 in all.
constexpr int kRings = 501;      // latitude bands, pole to pole
constexpr int kSegments = 1000;  // longitude steps; 2 x 1000 x 500 triangles
constexpr float kRadius = 450.0f;

// A latitude-longitude sphere, outward-facing, with single pole vertices.
std::unique_ptr<TriangleMesh> MakeSphere() {
  constexpr double kPi = 3.14159265358979323846;
  std::vector<Point3f> points;
  points.push_back({0, 0, kRadius});
  for (int r = 1; r < kRings; ++r) {
    const double theta = kPi * r / kRings;
    for (int s = 0; s < kSegments; ++s) {
      const double phi = 2 * kPi * s / kSegments;
      points.push_back({float(kRadius * std::sin(theta) * std::cos(phi)),
                        float(kRadius * std::sin(theta) * std::sin(phi)), float(kRadius * std::cos(theta))});
    }
  }
  // The south pole comes last, at index 500,001.
  const int south = static_cast<int>(points.size());
  points.push_back({0, 0, -kRadius});
  // The modulo joins the seam: ring(2, 1000) = 1 + 1000 + 0 = 1001, the same vertex as ring(2, 0).
  auto ring = [](int r, int s) { return 1 + (r - 1) * kSegments + (s % kSegments); };
  std::vector<Index3i> tris;
  // North cap fan (pole, s, s + 1); the south cap below lists its ring vertices in reverse order
  // so its triangles face outward too.
  for (int s = 0; s < kSegments; ++s) tris.push_back({0, ring(1, s), ring(1, s + 1)});
  for (int r = 1; r < kRings - 1; ++r) {
    for (int s = 0; s < kSegments; ++s) {
      // Each quad between rings r and r + 1 is split into two triangles along its diagonal.
      tris.push_back({ring(r, s), ring(r + 1, s), ring(r + 1, s + 1)});
      tris.push_back({ring(r, s), ring(r + 1, s + 1), ring(r, s + 1)});
    }
  }
  for (int s = 0; s < kSegments; ++s) tris.push_back({south, ring(kRings - 1, s + 1), ring(kRings - 1, s)});
  return test_support::MakeMesh({points, tris});
}

TriangleMesh& Sphere() {
  // Built once on first use and shared by every benchmark here.
  static std::unique_ptr<TriangleMesh> sphere = MakeSphere();
  return *sphere;
}

constexpr unsigned kBuildTable = 6;
constexpr unsigned kMarkTableStale = 7;

void BM_VertexTriangleTableBuild(benchmark::State& state) {
  TriangleMesh& mesh = Sphere();
  for (auto _ : state) {
    // kMarkTableStale goes before kBuildTable, so each timed iteration includes both calls.
    mesh.InternalControl(kMarkTableStale, nullptr);
    benchmark::DoNotOptimize(mesh.InternalControl(kBuildTable, nullptr));
  }
  int triangles = 0;
  mesh.GetTriangleBuffer(&triangles);
  state.counters["triangles"] = triangles;
}
BENCHMARK(BM_VertexTriangleTableBuild)->Unit(benchmark::kMillisecond);

void BM_LabelBoundaryVertex(benchmark::State& state) {
  TriangleMesh& mesh = Sphere();
  // kBuildTable is sent once, before the timed loop.
  mesh.InternalControl(kBuildTable, nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(mesh.LabelBoundaryVertex());
}
BENCHMARK(BM_LabelBoundaryVertex)->Unit(benchmark::kMillisecond);

void BM_GenerateNormal(benchmark::State& state) {
  TriangleMesh& mesh = Sphere();
  for (auto _ : state) benchmark::DoNotOptimize(mesh.GenerateNormal());
}
BENCHMARK(BM_GenerateNormal)->Unit(benchmark::kMillisecond);

void BM_BreadthFirstWalkOverEverything(benchmark::State& state) {
  TriangleMesh& mesh = Sphere();
  mesh.InternalControl(kBuildTable, nullptr);
  int visited = 0;
  for (auto _ : state) {
    visited = 0;
    // The walk starts at 0 and counts every SearchNext result until a negative one ends it;
    // visited is reset each iteration, so the counter reports a single walk.
    mesh.SearchBegin(0);
    while (mesh.SearchNext() >= 0) ++visited;
    mesh.SearchEnd();
  }
  state.counters["visited"] = visited;
}
BENCHMARK(BM_BreadthFirstWalkOverEverything)->Unit(benchmark::kMillisecond);

void BM_SelectTriangleAtViewCentre(benchmark::State& state) {
  TriangleMesh* meshes[] = {&Sphere()};
  // Sets the global view size and zoom; (950, 500) is the centre of this 1900 x 1000 view.
  iWidth = 1900;
  iHeight = 1000;
  ScaleObj = 1.0;
  int mesh = -1, triangle = -1, edge = -1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SelectTriangle(950, 500, meshes, 1, &mesh, &triangle, &edge));
  }
  // The triangle from the last pick, or -1 if SelectTriangle never wrote one.
  state.counters["hit"] = triangle;
}
BENCHMARK(BM_SelectTriangleAtViewCentre)->Unit(benchmark::kMillisecond);

}  // namespace
