// Mesh edits on a scanned-looking 1M-triangle object: the scan clean-up
// chain, and hole filling of 100 holes of 20 to 400 boundary vertices side by
// side with CGAL's hole triangulation of the same holes.
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/triangulate_hole.h>
#include <CGAL/Surface_mesh.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include "mesh/edits/abnormal_triangles.h"
#include "mesh/edits/hole_filling.h"
#include "mesh/mesh_rebuild.h"
#include "support/mesh_shapes.h"
#include "tarvel3d/mesh_edits.h"

namespace {

using test_support::MeshData;

// 12 * 289^2 = 1,002,252 triangles for the clean-up chain; the holes take
// about 30 % of a mesh, so the one they are punched into is 12 * 342^2 =
// 1,403,568 triangles, leaving about 1M.
constexpr int kCubeSphereGrid = 289;
constexpr int kHoledCubeSphereGrid = 342;
constexpr int kHoles = 100;

const MeshData& Object() {
  static const MeshData object = test_support::BumpyCubeSphere(kCubeSphereGrid, 17);
  return object;
}

const MeshData& HoledObjectBase() {
  static const MeshData object = test_support::BumpyCubeSphere(kHoledCubeSphereGrid, 17);
  return object;
}

// The object with defects a reconstruction leaves: duplicated, degenerate
// and flipped triangles.
const MeshData& DefectiveObject() {
  static const MeshData defective = [] {
    MeshData m = Object();
    std::mt19937 random(3);
    const size_t n = m.triangles.size();
    for (int k = 0; k < 2000; ++k) m.triangles.push_back(m.triangles[random() % n]);
    for (int k = 0; k < 1000; ++k) {
      Index3i& t = m.triangles[random() % n];
      t.c = t.a;
    }
    for (int k = 0; k < 1000; ++k) std::swap(m.triangles[random() % n].b, m.triangles[random() % n].c);
    return m;
  }();
  return defective;
}

// Sizes of the boundary loops, following each vertex's outgoing boundary edge.
std::vector<int> BoundaryLoopSizes(const MeshData& m) {
  std::unordered_map<int64_t, int> directed;
  auto key = [](int s, int e) { return (int64_t(s) << 32) | uint32_t(e); };
  for (const Index3i& t : m.triangles) {
    ++directed[key(t.a, t.b)];
    ++directed[key(t.b, t.c)];
    ++directed[key(t.c, t.a)];
  }
  std::unordered_map<int, int> next;
  for (const auto& [edge, uses] : directed) {
    const int s = int(edge >> 32), e = int(uint32_t(edge));
    if (directed.count(key(e, s)) == 0) next[s] = e;
  }
  std::vector<int> sizes;
  std::unordered_map<int, bool> seen;
  for (const auto& [start, unused] : next) {
    if (seen[start]) continue;
    int size = 0;
    for (int v = start; !seen[v] && next.count(v); v = next[v]) {
      seen[v] = true;
      ++size;
    }
    sizes.push_back(size);
  }
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

// Boundary vertices of the hole that PunchHole (centre, radius) would make,
// counted over the triangles near the centre only.
int HoleBoundarySize(const MeshData& m, const std::vector<int>& nearby, const Point3f& centre,
                     double radius) {
  auto inside = [&](int v) {
    return test_support::Length(test_support::Sub(m.vertices[v], centre)) < radius;
  };
  std::vector<int> removedCorners, keptCorners;
  for (int t : nearby) {
    const Index3i& tri = m.triangles[t];
    const bool removed = inside(tri.a) || inside(tri.b) || inside(tri.c);
    for (int v : {tri.a, tri.b, tri.c}) {
      if (!inside(v)) (removed ? removedCorners : keptCorners).push_back(v);
    }
  }
  std::sort(removedCorners.begin(), removedCorners.end());
  removedCorners.erase(std::unique(removedCorners.begin(), removedCorners.end()), removedCorners.end());
  std::sort(keptCorners.begin(), keptCorners.end());
  int border = 0;
  for (int v : removedCorners) border += std::binary_search(keptCorners.begin(), keptCorners.end(), v);
  return border;
}

// The object with holes whose boundary sizes run log-uniformly from 20 to
// 400 vertices, apart from each other.
MeshData PunchedObject(int holes) {
  MeshData m = HoledObjectBase();
  constexpr double kLargestRadius = 30.0;  // mm, beyond any hole of 400 boundary vertices here
  std::mt19937 random(holes);
  std::vector<std::pair<Point3f, double>> placed;
  // Largest first, so the small ones fill the gaps.
  for (int k = holes - 1; k >= 0; --k) {
    const int target =
        static_cast<int>(std::lround(20.0 * std::pow(20.0, double(k) / std::max(holes - 1, 1))));
    for (int attempt = 0;; ++attempt) {
      if (attempt == 100000) {
        std::fprintf(stderr, "no room for a hole of %d boundary vertices\n", target);
        std::abort();
      }
      const Point3f centre = m.vertices[random() % m.vertices.size()];
      std::vector<int> nearby;
      for (size_t t = 0; t < m.triangles.size(); ++t) {
        const Index3i& tri = m.triangles[t];
        for (int v : {tri.a, tri.b, tri.c}) {
          if (test_support::Length(test_support::Sub(m.vertices[v], centre)) < kLargestRadius + 1.0) {
            nearby.push_back(static_cast<int>(t));
            break;
          }
        }
      }
      double low = 0.05, high = kLargestRadius;
      for (int step = 0; step < 30; ++step) {
        const double mid = 0.5 * (low + high);
        (HoleBoundarySize(m, nearby, centre, mid) < target ? low : high) = mid;
      }
      const double radius = high;
      bool apart = true;
      for (const auto& [other, r] : placed) {
        apart = apart && test_support::Length(test_support::Sub(centre, other)) > radius + r + 1.0;
      }
      if (!apart) continue;
      test_support::PunchHole(&m, centre, radius);
      placed.push_back({centre, radius});
      break;
    }
  }
  return m;
}

const MeshData& Punched() {
  static const MeshData punched = [] {
    MeshData m = PunchedObject(kHoles);
    const std::vector<int> sizes = BoundaryLoopSizes(m);
    std::printf("punched object: %zu triangles, %zu holes of %d to %d boundary vertices\n",
                m.triangles.size(), sizes.size(), sizes.front(), sizes.back());
    return m;
  }();
  return punched;
}

// Runs body on a fresh copy of the mesh each iteration; only body is timed.
template <typename Body>
void OnFreshCopies(benchmark::State& state, const MeshData& data, Body body) {
  for (auto _ : state) {
    state.PauseTiming();
    auto mesh = test_support::MakeMesh(data);
    mesh->GenerateNormal();
    state.ResumeTiming();
    body(mesh.get());
    benchmark::DoNotOptimize(mesh->GetVertexBuffer(nullptr));
  }
}

void CleanUpChain(TriangleMesh* mesh) {
  int triangles = 0;
  mesh->GetTriangleBuffer(&triangles);
  std::vector<int> flagged(triangles);
  const int count = FindAbnormalTriangles(mesh, kAllAbnormalTests, flagged.data());
  if (count > 0) {
    mesh->DeleteTriangles(flagged.data(), count);
    mesh->RemoveIsolatedPoints();
  }
  RebuildMeshContext(&mesh);
  float shift = 0;
  HC_Laplacian_SmoothMesh(mesh, 1, 0.0f, 0.5f, &shift);
  KZE_AverageMesh(mesh, &shift, nullptr);
}

void BM_ScanCleanUpChain(benchmark::State& state) { OnFreshCopies(state, DefectiveObject(), CleanUpChain); }
BENCHMARK(BM_ScanCleanUpChain)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FindAbnormalTriangles(benchmark::State& state) {
  OnFreshCopies(state, DefectiveObject(), [](TriangleMesh* mesh) {
    std::vector<int> flagged(DefectiveObject().triangles.size());
    benchmark::DoNotOptimize(FindAbnormalTriangles(mesh, kAllAbnormalTests, flagged.data()));
  });
}
BENCHMARK(BM_FindAbnormalTriangles)->Unit(benchmark::kMillisecond)->Iterations(5);

// The scan's extraction leaves a surface of some 20,000 vertices in arrays
// with room for 4M vertices and 10M triangles; its clean-up must cost what
// the surface costs, not what the room would.
constexpr int kExtractionVertexRoom = 4000000;
constexpr int kExtractionTriangleRoom = 10000000;
constexpr int kExtractedSurfaceGrid = 58;  // 12 * 58^2 = 40,368 triangles

std::unique_ptr<TriangleMesh> InExtractionArrays(const MeshData& data) {
  auto mesh = std::make_unique<TriangleMesh>();
  std::copy(data.vertices.begin(), data.vertices.end(), mesh->NewVertexBuffer(kExtractionVertexRoom));
  std::copy(data.triangles.begin(), data.triangles.end(), mesh->NewTriangleBuffer(kExtractionTriangleRoom));
  mesh->SetVertexNumber(static_cast<int>(data.vertices.size()));
  mesh->SetTriangleNumber(static_cast<int>(data.triangles.size()));
  return mesh;
}

void BM_FindAbnormalTrianglesInExtractionArrays(benchmark::State& state) {
  static const MeshData surface = test_support::BumpyCubeSphere(kExtractedSurfaceGrid, 17);
  std::vector<int> flagged(surface.triangles.size());
  for (auto _ : state) {
    state.PauseTiming();
    auto mesh = InExtractionArrays(surface);
    state.ResumeTiming();
    benchmark::DoNotOptimize(FindAbnormalTriangles(mesh.get(), kAllAbnormalTests, flagged.data()));
  }
}
BENCHMARK(BM_FindAbnormalTrianglesInExtractionArrays)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RebuildMeshContext(benchmark::State& state) {
  OnFreshCopies(state, Object(), [](TriangleMesh* mesh) { RebuildMeshContext(&mesh); });
}
BENCHMARK(BM_RebuildMeshContext)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HcLaplacianOnePass(benchmark::State& state) {
  OnFreshCopies(state, Object(),
                [](TriangleMesh* mesh) { HC_Laplacian_SmoothMesh(mesh, 1, 0.0f, 0.5f, nullptr); });
}
BENCHMARK(BM_HcLaplacianOnePass)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AverageMesh(benchmark::State& state) {
  OnFreshCopies(state, Object(), [](TriangleMesh* mesh) { KZE_AverageMesh(mesh, nullptr, nullptr); });
}
BENCHMARK(BM_AverageMesh)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ObjectFillHole(benchmark::State& state) {
  OnFreshCopies(state, Punched(), [](TriangleMesh* mesh) { KZE_ObjectFillHole(mesh, 100000); });
}
BENCHMARK(BM_ObjectFillHole)->Unit(benchmark::kMillisecond)->Iterations(5);

// One fill command on a closed, unevenly meshed sphere of 50,000 vertices
// with 8 holes punched around random vertices (3 % of the box diagonal):
// the largest of the cases that one command must close completely.
void BM_ObjectFillHoleRandomPunches(benchmark::State& state) {
  static const MeshData punched = [] {
    MeshData m = test_support::IrregularSphere(50000, 1);
    test_support::PunchHolesAtRandomVertices(&m, 8, 0.03, 1);
    return m;
  }();
  OnFreshCopies(state, punched, [](TriangleMesh* mesh) { KZE_ObjectFillHole(mesh, 100000); });
}
BENCHMARK(BM_ObjectFillHoleRandomPunches)->Unit(benchmark::kMillisecond)->Iterations(10);

// The filling step alone, with 0 to 100 holes: linear in the holes.
void BM_FillBoundaryLoops(benchmark::State& state) {
  static std::vector<MeshData> byHoles(kHoles + 1);
  const int holes = static_cast<int>(state.range(0));
  if (byHoles[holes].vertices.empty()) byHoles[holes] = holes == kHoles ? Punched() : PunchedObject(holes);
  int faces = 0;
  OnFreshCopies(state, byHoles[holes],
                [&faces](TriangleMesh* mesh) { faces = FillBoundaryLoops(mesh, 100000); });
  state.counters["holes"] = holes;
  state.counters["faces"] = faces;
}
BENCHMARK(BM_FillBoundaryLoops)
    ->Arg(0)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// CGAL on the same holes: triangulation plus refinement to the surrounding
// density (triangulate_and_refine_hole), the closest match to our patches,
// and triangulation alone.
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Surface = CGAL::Surface_mesh<Kernel::Point_3>;

Surface ToSurface(const MeshData& m) {
  Surface surface;
  std::vector<Surface::Vertex_index> ids;
  for (const Point3f& p : m.vertices) ids.push_back(surface.add_vertex(Kernel::Point_3(p.x, p.y, p.z)));
  for (const Index3i& t : m.triangles) surface.add_face(ids[t.a], ids[t.b], ids[t.c]);
  return surface;
}

std::vector<Surface::Halfedge_index> OneBorderHalfedgePerHole(const Surface& surface) {
  std::vector<Surface::Halfedge_index> borders;
  std::vector<bool> seen(surface.number_of_halfedges(), false);
  for (Surface::Halfedge_index h : surface.halfedges()) {
    if (!surface.is_border(h) || seen[h.idx()]) continue;
    borders.push_back(h);
    for (Surface::Halfedge_index g = h; !seen[g.idx()]; g = surface.next(g)) seen[g.idx()] = true;
  }
  return borders;
}

template <bool kRefine>
void BM_CgalFillHoles(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Surface surface = ToSurface(Punched());
    const std::vector<Surface::Halfedge_index> borders = OneBorderHalfedgePerHole(surface);
    std::vector<Surface::Face_index> faces;
    std::vector<Surface::Vertex_index> vertices;
    state.ResumeTiming();
    for (Surface::Halfedge_index h : borders) {
      if (kRefine) {
        CGAL::Polygon_mesh_processing::triangulate_and_refine_hole(surface, h, std::back_inserter(faces),
                                                                   std::back_inserter(vertices));
      } else {
        CGAL::Polygon_mesh_processing::triangulate_hole(surface, h, std::back_inserter(faces));
      }
    }
    state.counters["holes"] = double(borders.size());
    state.counters["faces"] = double(faces.size());
  }
}
BENCHMARK_TEMPLATE(BM_CgalFillHoles, true)
    ->Name("BM_CgalTriangulateAndRefineHoles")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_TEMPLATE(BM_CgalFillHoles, false)
    ->Name("BM_CgalTriangulateHoles")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
