// Hole filling must end on every input: random, self-intersecting and
// degenerate loops, with and without normals. Each case runs under a time
// bound that only guards against a hang.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "mesh/edits/hole_filling.h"
#include "mesh/edits/hole_triangulation.h"
#include "support/mesh_shapes.h"
#include "tarvel3d/mesh_edits.h"

namespace {

using test_support::Contents;
using test_support::MakeMesh;
using test_support::MeshData;

// Catches a hung fill, not a slow one: generous, since the sanitiser build is
// several times slower and the machine may be busy with other jobs.
constexpr auto kCaseTimeBound = std::chrono::seconds(120);

// Each kind names a way MakeLoop places loop vertices. kCount is the number of kinds and is the
// modulus the tests use to cycle through them, so a new kind goes before it and needs a name in
// KindName at the same position.
enum class LoopKind {
  kRandomInCube,
  kRandomWalk,
  kCoincident,
  kCoarseLattice,
  kOutAndBack,
  kStar,
  kSpiral,
  kHuge,
  kTiny,
  kNonFinite,
  kFarClusters,
  kNoisyCircle,
  kCount
};

// Indexes a table in enum order that has one name per kind before kCount; callers only pass round
// % kCount, which stays below it.
const char* KindName(LoopKind kind) {
  static const char* names[] = {"RandomInCube", "RandomWalk", "Coincident",  "CoarseLattice",
                                "OutAndBack",   "Star",       "Spiral",      "Huge",
                                "Tiny",         "NonFinite",  "FarClusters", "NoisyCircle"};
  return names[static_cast<int>(kind)];
}

// Returns m positions meant for loop vertices 0..m-1, drawing from the caller's generator. Every
// later draw depends on earlier ones, so changing one kind's draws changes the loops of all later
// rounds.
std::vector<Point3f> MakeLoop(LoopKind kind, int m, std::mt19937& random) {
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::vector<Point3f> p(m);
  switch (kind) {
    case LoopKind::kRandomInCube:
      for (Point3f& q : p) q = {unit(random), unit(random), unit(random)};
      break;
    // Each step moves up to 1 in x and y but only 0.2 in z, giving a mostly flat loop that often
    // crosses itself.
    case LoopKind::kRandomWalk: {
      Point3f at = {0, 0, 0};
      for (Point3f& q : p) q = at = {at.x + unit(random), at.y + unit(random), at.z + 0.2f * unit(random)};
      break;
    }
    // Every edge has zero length.
    case LoopKind::kCoincident:
      for (Point3f& q : p) q = {3, 3, 3};
      break;
    // Coordinates come only from {0, 1}, so there are at most eight distinct positions and
    // vertices repeat once m exceeds eight.
    case LoopKind::kCoarseLattice:
      for (Point3f& q : p) q = {float(random() % 2), float(random() % 2), float(random() % 2)};
      break;
    // x climbs to m / 2 and comes back, e.g. m = 6 gives x = 0, 1, 2, 3, 2, 1. Every third vertex
    // lies on the x axis and the rest lie within 1e-3 of it, so the loop folds back onto itself
    // almost collinearly.
    case LoopKind::kOutAndBack:
      for (int k = 0; k < m; ++k) {
        const int half = m / 2;
        const float x = k <= half ? float(k) : float(m - k);
        p[k] = {x, k % 3 == 0 ? 0.0f : 1e-3f * unit(random), 0};
      }
      break;
    // Even k sit at radius 10 and odd k at radius 1, which makes a strongly non-convex star with
    // slight z noise.
    case LoopKind::kStar:
      for (int k = 0; k < m; ++k) {
        const double a = 2 * M_PI * k / m, r = k % 2 ? 1.0 : 10.0;
        p[k] = {float(r * std::cos(a)), float(r * std::sin(a)), 0.3f * unit(random)};
      }
      break;
    // Three turns (6π) with the radius growing from 1 towards 4 and the height rising 0.05 per
    // vertex, so the closing edge jumps back across the turns.
    case LoopKind::kSpiral:
      for (int k = 0; k < m; ++k) {
        const double a = 6 * M_PI * k / m, r = 1.0 + 3.0 * k / m;
        p[k] = {float(r * std::cos(a)), float(r * std::sin(a)), 0.05f * k};
      }
      break;
    // The magnitudes are large enough that squaring a coordinate difference exceeds the largest
    // float.
    case LoopKind::kHuge:
      for (Point3f& q : p) q = {3e37f * unit(random), 3e37f * unit(random), 3e37f * unit(random)};
      break;
    // Magnitudes stay below 1e-40, under the least normal float, so the coordinates are subnormal
    // or zero.
    case LoopKind::kTiny:
      for (Point3f& q : p) q = {1e-40f * unit(random), 1e-40f * unit(random), 1e-40f * unit(random)};
      break;
    case LoopKind::kNonFinite:
      for (Point3f& q : p) q = {unit(random), unit(random), unit(random)};
      // One NaN x and one infinite y at random vertices, which may be the same vertex.
      p[random() % m].x = std::numeric_limits<float>::quiet_NaN();
      p[random() % m].y = std::numeric_limits<float>::infinity();
      break;
    case LoopKind::kFarClusters:
      for (int k = 0; k < m; ++k) {
        // The first m / 3 vertices are pushed 1e6 along x; e.g. m = 9 moves vertices 0 to 2. Near
        // 1e6 the float spacing is 0.0625, so their unit noise is coarsely rounded.
        const float offset = k < m / 3 ? 1e6f : 0.0f;
        p[k] = {offset + unit(random), unit(random), unit(random)};
      }
      break;
    case LoopKind::kNoisyCircle:
    // kCount shares the noisy circle so that the switch covers every enumerator.
    case LoopKind::kCount:
      for (int k = 0; k < m; ++k) {
        const double a = 2 * M_PI * k / m;
        p[k] = {float(10 * std::cos(a)) + 0.3f * unit(random), float(10 * std::sin(a)) + 0.3f * unit(random),
                0.3f * unit(random)};
      }
      break;
  }
  return p;
}

// The patch is a triangulated disc whose border is the loop run backwards:
// every loop edge appears reversed exactly once, every other edge is met
// once in each direction, and T = m - 2 + 2 * (new vertices).
void ExpectPatchClosesLoop(const MeshData& after, int m, int triangles) {
  // Vertices past the m loop vertices are the ones the fill inserted; this holds because the mesh
  // held only the loop before.
  const int newVertices = static_cast<int>(after.vertices.size()) - m;
  // e.g. m = 4 with one inserted centre vertex gives a fan of 4 triangles: 4 - 2 + 2 * 1.
  ASSERT_EQ(triangles, m - 2 + 2 * newVertices);
  ASSERT_EQ(static_cast<int>(after.triangles.size()), triangles);
  // Counts each directed edge in the winding a to b, b to c, c to a.
  std::map<std::pair<int, int>, int> directed;
  for (const Index3i& t : after.triangles) {
    for (int c : {t.a, t.b, t.c}) ASSERT_TRUE(c >= 0 && c < int(after.vertices.size()));
    ++directed[{t.a, t.b}];
    ++directed[{t.b, t.c}];
    ++directed[{t.c, t.a}];
  }
  for (int k = 0; k < m; ++k) {
    // Loop vertices are 0..m-1 in order, and the modulus wraps the last edge back to vertex 0.
    // operator[] inserts zero entries for edges the patch never used.
    const int next = (k + 1) % m;
    ASSERT_EQ(directed[std::make_pair(next, k)], 1) << "loop edge " << k;
    ASSERT_EQ(directed[std::make_pair(k, next)], 0) << "loop edge " << k;
  }
  for (const auto& [edge, uses] : directed) {
    // These are the zero entries that the lookups above inserted.
    if (uses == 0) continue;
    ASSERT_EQ(uses, 1);
    // A reversed loop edge runs from one loop vertex to the one before it; e.g. m = 5 and edge (0,
    // 4) gives (0 + 5 - 4) % 5 = 1.
    const bool onLoop = edge.first < m && edge.second < m && (edge.first + m - edge.second) % m == 1;
    if (!onLoop) {
      ASSERT_EQ(directed.count({edge.second, edge.first}), 1u);
    }
  }
}

// Runs the work on its own thread and waits at most kCaseTimeBound. On timeout it prints the case
// name and ends the process. Otherwise get() rethrows any exception thrown by the work.
template <typename Work>
void WithinTimeBound(const std::string& name, Work work) {
  auto done = std::async(std::launch::async, work);
  if (done.wait_for(kCaseTimeBound) == std::future_status::timeout) {
    std::fprintf(stderr, "hole filling did not end in time: %s\n", name.c_str());
    std::_Exit(1);  // a hung worker cannot be joined
  }
  done.get();
}

// 360 rounds cycle through the twelve kinds, 30 rounds each. m ranges over 3..402 on every sixth
// round and over 3..82 otherwise, and two rounds in three carry random normals.
TEST(FillHoleLoop, EndsOnEveryLoopAndLeavesAClosedPatchOrNothing) {
  // The generator is fixed and shared with the worker by reference. The rounds must therefore run
  // one after another, which holds because WithinTimeBound waits for each one.
  std::mt19937 random(2024);
  for (int round = 0; round < 360; ++round) {
    const LoopKind kind = static_cast<LoopKind>(round % static_cast<int>(LoopKind::kCount));
    const int m = 3 + static_cast<int>(random() % (round % 6 == 0 ? 400 : 80));
    const bool withNormals = round % 3 != 0;
    const std::vector<Point3f> loopPoints = MakeLoop(kind, m, random);
    const std::string name =
        std::string(KindName(kind)) + " m=" + std::to_string(m) + " round " + std::to_string(round);
    WithinTimeBound(name, [&] {
      // The mesh has no triangles, so whatever is there afterwards is the patch.
      auto mesh = MakeMesh({loopPoints, {}});
      if (withNormals) {
        Point3f* normals = mesh->NewNormalBuffer();
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        for (int v = 0; v < m; ++v) normals[v] = {unit(random), unit(random), unit(random)};
      }
      std::vector<int> loop(m);
      for (int k = 0; k < m; ++k) loop[k] = k;
      // true lets the fill insert vertices.
      const int triangles = FillHoleLoop(mesh.get(), loop.data(), m, true);
      const MeshData after = Contents(mesh.get());
      SCOPED_TRACE(name);
      // Zero means the loop was given up, and the mesh must then be exactly the bare loop.
      if (triangles == 0) {
        EXPECT_EQ(after.vertices.size(), size_t(m));
        EXPECT_TRUE(after.triangles.empty());
      } else {
        ExpectPatchClosesLoop(after, m, triangles);
      }
    });
  }
}

// Annuli around random inner loops run through the whole command: it must
// end and leave a mesh whose triangles name existing vertices.
TEST(KZE_ObjectFillHole, EndsOnRandomAndDegenerateBoundaries) {
  std::mt19937 random(77);
  for (int round = 0; round < 60; ++round) {
    const LoopKind kind = static_cast<LoopKind>(round % static_cast<int>(LoopKind::kCount));
    // m ranges over 3..122, and each kind gets five of the 60 rounds.
    const int m = 3 + static_cast<int>(random() % 120);
    std::vector<Point3f> inner = MakeLoop(kind, m, random);
    MeshData annulus;
    annulus.vertices = inner;
    // Outer vertex m + k is inner vertex k scaled by 2 and shifted, so the annulus has two borders
    // and the inner one carries any degeneracy of its kind.
    for (const Point3f& p : inner) annulus.vertices.push_back({2 * p.x + 1, 2 * p.y - 1, 2 * p.z + 0.5f});
    for (int k = 0; k < m; ++k) {
      const int k1 = (k + 1) % m;
      // Each quad between rings becomes two triangles; e.g. m = 3, k = 2 gives (0, 2, 5) and (0,
      // 5, 3).
      annulus.triangles.push_back({k1, k, m + k});
      annulus.triangles.push_back({k1, m + k, m + k1});
    }
    const std::string name = std::string(KindName(kind)) + " m=" + std::to_string(m);
    WithinTimeBound(name, [&] {
      auto mesh = MakeMesh(annulus);
      if (round % 2) mesh->GenerateNormal();
      // The result is ignored: only ending and valid corner indices are checked.
      KZE_ObjectFillHole(mesh.get(), 100000);
      const MeshData after = Contents(mesh.get());
      for (const Index3i& t : after.triangles) {
        for (int c : {t.a, t.b, t.c}) ASSERT_TRUE(c >= 0 && c < int(after.vertices.size())) << name;
      }
    });
  }
}

// A hole that hits a limit leaves nothing behind: no triangle, and the
// vertices already inserted for it are taken out again.
TEST(TriangulateHoleLoop, GivingUpLeavesTheMeshAsItWas) {
  std::mt19937 random(5);
  const std::vector<Point3f> circle = MakeLoop(LoopKind::kNoisyCircle, 60, random);
  std::vector<int> loop(60);
  for (int k = 0; k < 60; ++k) loop[k] = k;
  // Each case below lowers one field, given in the order newPoints, splitDepth, rankedPairs, and
  // keeps the other two at the defaults for a 60-vertex loop.
  const HoleFillLimits generous = DefaultHoleFillLimits(60);
  struct Case {
    const char* name;
    HoleFillLimits limits;
  };
  for (const Case& c : {Case{"points", {10, generous.splitDepth, generous.rankedPairs}},
                        Case{"depth", {generous.newPoints, 3, generous.rankedPairs}},
                        Case{"pairs", {generous.newPoints, generous.splitDepth, 4000}}}) {
    auto mesh = MakeMesh({circle, {}});
    // A colour buffer is present, so giving up is exercised with a per-vertex attribute to remove
    // along with the inserted vertices.
    mesh->NewColorBuffer();
    const HoleTriangulation hole = TriangulateHoleLoop(mesh.get(), loop.data(), 60, true, c.limits);
    EXPECT_EQ(hole.triangles, 0) << c.name;
    EXPECT_EQ(hole.newVertices, 0) << c.name;
    const MeshData after = Contents(mesh.get());
    EXPECT_EQ(after.vertices.size(), 60u) << c.name;
    EXPECT_TRUE(after.triangles.empty()) << c.name;
  }
  auto mesh = MakeMesh({circle, {}});
  const HoleTriangulation hole = TriangulateHoleLoop(mesh.get(), loop.data(), 60, true, generous);
  EXPECT_GT(hole.newVertices, 10);  // the points limit above was below what the hole needs
  // 58 is 60 - 2, the triangle count of the disc formula.
  EXPECT_EQ(hole.triangles, 58 + 2 * hole.newVertices);
}

// 800 coincident loop vertices rank every pair NaN and are cut one ear at a
// time (about m^3 / 6 pairs): the work limit gives that hole up, and the
// next hole is still filled.
TEST(FillBoundaryLoops, GivesUpADegenerateHoleAndFillsTheNext) {
  const int n = 800;
  MeshData m = test_support::PolygonAnnulus(n, 10, 20);  // outer border of 1600 vertices
  // The annulus lists its inner ring first, so its inner n-gon collapses onto the origin.
  for (int k = 0; k < n; ++k) m.vertices[k] = {0, 0, 0};
  const MeshData small = test_support::PolygonAnnulus(12, 1, 2);
  const int base = static_cast<int>(m.vertices.size());
  // A separate 12-gon annulus, 30 along x, with its corner indices offset by base.
  for (const Point3f& p : small.vertices) m.vertices.push_back({p.x + 30, p.y, p.z});
  for (const Index3i& t : small.triangles) m.triangles.push_back({t.a + base, t.b + base, t.c + base});

  WithinTimeBound("coincident loop", [&] {
    auto mesh = MakeMesh(m);
    std::vector<int> tried, filled;
    // A limit of 1000 admits the 800-loop and the small annulus's 12 and 24 loops, but not the
    // 1600-vertex outer border.
    const int added =
        FillBoundaryLoops(mesh.get(), 1000, [&](const std::vector<int>& loop, const HoleTriangulation& hole) {
          tried.push_back(static_cast<int>(loop.size()));
          if (hole.triangles > 0) filled.push_back(static_cast<int>(loop.size()));
        });
    EXPECT_EQ(tried[0], n);
    // Both small loops fill; the collapsed loop and the big outer border stay open.
    EXPECT_EQ(filled, (std::vector<int>{12, 24}));
    const MeshData after = Contents(mesh.get());
    EXPECT_EQ(added, int(after.triangles.size() - m.triangles.size()));
    // 2n outer border edges plus n edges of the collapsed inner loop.
    EXPECT_EQ(test_support::CountEdges(after).boundaryEdges, 2 * n + n);
  });
}

}  // namespace
