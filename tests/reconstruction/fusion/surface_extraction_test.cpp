/*
 * Tests surface extraction from a fusion volume. Most tests fuse a synthetic sphere or torus with
 * the engine fixtures, extract a triangle mesh into buffers, and check it with the helpers here:
 * Analyse for closedness, orientation, manifold fans and Euler characteristic, DuplicateVertices
 * for welding, and SignedVolume against the analytic volume. Other tests write tsdf values
 * straight into a GrainVolume to get exact vertex positions or every cube case. The rest check
 * buffer limits, an allocation failure in a child process, and the point dump from
 * GetVolumeSurface.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "reconstruction/fusion/engine_fixtures.h"
#include "reconstruction/fusion/grain_volume.h"

namespace {

using engine_test::Fuse;
using engine_test::MakeEngine;

// Output of one extraction: xyz triples, three colour bytes per vertex, index triples per
// triangle, the two counts written by the extractor, and its return flag.
struct Mesh {
  std::vector<float> vertices;
  std::vector<unsigned char> colors;
  std::vector<int> triangles;
  int vertexCount = 0, triangleCount = 0;
  bool ok = false;
};

// Buffers carry one spare element past the limits, to show nothing is
// written there.
Mesh Extract(MergerMT* engine, int maxVertices = 400000, int maxTriangles = 800000) {
  Mesh m;
  // Vertices start at 0 and triangle indices at -1, so an untouched spare slot can be recognised
  // after the call.
  m.vertices.assign(3 * (static_cast<size_t>(maxVertices) + 1), 0.0f);
  m.colors.assign(3 * (static_cast<size_t>(maxVertices) + 1), 0);
  m.triangles.assign(3 * (static_cast<size_t>(maxTriangles) + 1), -1);
  m.ok = engine->ConstructTriangleMesh(m.vertices.data(), m.colors.data(), maxVertices, &m.vertexCount,
                                       m.triangles.data(), maxTriangles, &m.triangleCount);
  return m;
}

// Topology of a triangle soup: every directed edge must appear once and its
// reverse once (closed, consistently oriented), and the triangles around each
// vertex must form a single fan.
struct Topology {
  int usedVertices = 0, edges = 0, boundaryOrNonManifoldEdges = 0, nonManifoldVertices = 0;
  int Euler(int faces) const { return usedVertices - edges + faces; }
};

// Counts each directed edge and records, for each corner v of a triangle (v, a, b), the link a ->
// b. For a closed, oriented surface the links around v chain into one cycle.
Topology Analyse(const Mesh& m) {
  Topology t;
  std::map<std::pair<int, int>, int> directed;
  std::vector<std::map<int, int>> link(m.vertexCount);  // around v: next -> after-next
  std::vector<bool> used(m.vertexCount, false);
  for (int i = 0; i < m.triangleCount; ++i) {
    const int* c = &m.triangles[3 * i];
    for (int k = 0; k < 3; ++k) {
      ++directed[{c[k], c[(k + 1) % 3]}];
      used[c[k]] = true;
      link[c[k]][c[(k + 1) % 3]] = c[(k + 2) % 3];
    }
  }
  for (const auto& [edge, count] : directed) {
    const auto reverse = directed.find({edge.second, edge.first});
    // An edge is bad if its direction is used twice or its reverse is not used exactly once. This
    // catches both holes and edges shared by more than two triangles.
    if (count != 1 || reverse == directed.end() || reverse->second != 1) ++t.boundaryOrNonManifoldEdges;
    // Each undirected edge is counted once, from its lower-numbered end.
    if (edge.first < edge.second) ++t.edges;
  }
  for (int v = 0; v < m.vertexCount; ++v) {
    if (!used[v]) continue;
    ++t.usedVertices;
    // Follow the fan once around; it must come back having visited every
    // triangle of v.
    const auto& l = link[v];
    // The map is non-empty because used[v] is set only alongside a link entry. The steps bound
    // stops the walk if it falls into a cycle that misses start.
    int start = l.begin()->first, at = start, steps = 0;
    do {
      const auto next = l.find(at);
      if (next == l.end()) break;
      at = next->second;
      ++steps;
    } while (at != start && steps <= static_cast<int>(l.size()));
    // For example, two fans of 3 triangles touching at v give 6 links, but the walk returns after
    // 3 steps, so v is flagged.
    if (at != start || steps != static_cast<int>(l.size())) ++t.nonManifoldVertices;
  }
  return t;
}

// Sums a·(b×c)/6, the signed volume of the tetrahedron each triangle forms with the origin. On a
// closed mesh the total is the enclosed volume whatever the origin. It is positive when the
// triangles wind counter-clockwise seen from outside. Doubles keep cancellation between large
// terms small.
double SignedVolume(const Mesh& m) {
  double volume = 0;
  for (int i = 0; i < m.triangleCount; ++i) {
    const float* a = &m.vertices[3 * m.triangles[3 * i]];
    const float* b = &m.vertices[3 * m.triangles[3 * i + 1]];
    const float* c = &m.vertices[3 * m.triangles[3 * i + 2]];
    volume += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
               double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
               double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) /
              6.0;
  }
  return volume;
}

// Vertices with identical coordinates: the weld should have made them one.
int DuplicateVertices(const Mesh& m) {
  // Compares exact float triples; e.g. 10 vertices where two pairs coincide give 8 distinct and a
  // result of 2.
  std::set<std::array<float, 3>> distinct;
  for (int i = 0; i < m.vertexCount; ++i)
    distinct.insert({m.vertices[3 * i], m.vertices[3 * i + 1], m.vertices[3 * i + 2]});
  return m.vertexCount - static_cast<int>(distinct.size());
}

// The parameter is the worker count passed to MakeEngine.
class ClosedSurfaces : public testing::TestWithParam<int> {};

TEST_P(ClosedSurfaces, SphereExtractsAsAClosedManifoldOfGenusZero) {
  auto engine = MakeEngine(GetParam());
  synthetic::PointSet sphere =
      synthetic::SampleSphere(engine_test::kSphereCentre, engine_test::kSphereRadius, 0.5);
  ASSERT_TRUE(Fuse(engine.get(), sphere));
  const Mesh m = Extract(engine.get());
  ASSERT_TRUE(m.ok);
  // Rules out a near-empty mesh, which would trivially pass the topology checks.
  ASSERT_GT(m.triangleCount, 1000);
  const Topology t = Analyse(m);
  EXPECT_EQ(t.boundaryOrNonManifoldEdges, 0);
  EXPECT_EQ(t.nonManifoldVertices, 0);
  EXPECT_EQ(t.usedVertices, m.vertexCount);
  // V - E + F is 2 for a closed surface of genus zero.
  EXPECT_EQ(t.Euler(m.triangleCount), 2);
  EXPECT_EQ(DuplicateVertices(m), 0);
  const double r = engine_test::kSphereRadius;
  // Allows 2% around 4/3·π·r³.
  EXPECT_NEAR(SignedVolume(m), 4.0 / 3.0 * synthetic::kPi * r * r * r,
              0.02 * 4.0 / 3.0 * synthetic::kPi * r * r * r);
  double worst = 0;
  for (int i = 0; i < m.vertexCount; ++i) {
    double sq = 0;
    for (int a = 0; a < 3; ++a) sq += std::pow(m.vertices[3 * i + a] - engine_test::kSphereCentre[a], 2);
    // Each vertex's distance from the centre is compared with the radius.
    worst = std::max(worst, std::fabs(std::sqrt(sq) - r));
  }
  EXPECT_LT(worst, 0.1);  // voxels of 1 mm
}

TEST_P(ClosedSurfaces, TorusExtractsAsAClosedManifoldOfGenusOne) {
  auto engine = MakeEngine(GetParam());
  synthetic::PointSet torus = synthetic::SampleTorus(engine_test::kTorusCentre, engine_test::kTorusMajor,
                                                     engine_test::kTorusMinor, 0.5);
  ASSERT_TRUE(Fuse(engine.get(), torus));
  const Mesh m = Extract(engine.get());
  ASSERT_TRUE(m.ok);
  const Topology t = Analyse(m);
  EXPECT_EQ(t.boundaryOrNonManifoldEdges, 0);
  EXPECT_EQ(t.nonManifoldVertices, 0);
  EXPECT_EQ(t.Euler(m.triangleCount), 0);
  EXPECT_EQ(DuplicateVertices(m), 0);
  const double R = engine_test::kTorusMajor, r = engine_test::kTorusMinor;
  // The volume of a torus is 2π²·R·r².
  const double analytic = 2 * synthetic::kPi * synthetic::kPi * R * r * r;
  EXPECT_NEAR(SignedVolume(m), analytic, 0.02 * analytic);
  double worst = 0;
  for (int i = 0; i < m.vertexCount; ++i) {
    const double x = m.vertices[3 * i] - engine_test::kTorusCentre[0];
    const double y = m.vertices[3 * i + 1] - engine_test::kTorusCentre[1];
    const double z = m.vertices[3 * i + 2] - engine_test::kTorusCentre[2];
    // The distance from the z axis minus R gives the offset from the tube's centre circle within
    // the xy plane. Combined with z, it gives the distance to that circle.
    const double ring = std::sqrt(x * x + y * y) - R;
    worst = std::max(worst, std::fabs(std::sqrt(ring * ring + z * z) - r));
  }
  EXPECT_LT(worst, 0.1);
}

// Runs each closed-surface test with 1 and with 3 workers.
INSTANTIATE_TEST_SUITE_P(Workers, ClosedSurfaces, testing::Values(1, 3));

TEST(SurfaceExtraction, MeshColoursComeBackInFrameOrder) {
  auto engine = MakeEngine(2);
  synthetic::PointSet sphere =
      synthetic::SampleSphere(engine_test::kSphereCentre, engine_test::kSphereRadius, 0.5);
  // Every input point gets the same colour, so every mesh vertex should carry it back in the same
  // byte order.
  for (size_t i = 0; i < sphere.colors.size(); i += 3) {
    sphere.colors[i] = 200;  // B
    sphere.colors[i + 1] = 100;
    sphere.colors[i + 2] = 10;  // R
  }
  Fuse(engine.get(), sphere);
  const Mesh m = Extract(engine.get());
  ASSERT_GT(m.vertexCount, 100);
  // Samples every 97th vertex. The tolerance of 1 allows for rounding.
  for (int i = 0; i < m.vertexCount; i += 97) {
    EXPECT_NEAR(m.colors[3 * i], 200, 1);
    EXPECT_NEAR(m.colors[3 * i + 1], 100, 1);
    EXPECT_NEAR(m.colors[3 * i + 2], 10, 1);
  }
}

// Nothing is fused, so extraction succeeds with zero counts rather than failing.
TEST(SurfaceExtraction, EmptyVolumeGivesNothing) {
  auto engine = MakeEngine(1);
  const Mesh m = Extract(engine.get(), 100, 100);
  EXPECT_TRUE(m.ok);
  EXPECT_EQ(m.vertexCount, 0);
  EXPECT_EQ(m.triangleCount, 0);
}

TEST(SurfaceExtraction, SlabVerticesLieHalfwayAndAreShared) {
  // Two observed layers, tsdf -100 at z = 10 and +100 at z = 11, over a
  // 40 x 40 patch that crosses grain borders.
  GrainVolume volume(1.0f, 64, 64, 64, 32.0f, 32.0f, 32.0f, 16);
  for (int y = 12; y < 52; ++y)
    for (int x = 12; x < 52; ++x)
      for (int z : {10, 11}) {
        GreyVoxel* v = volume.GrainVoxelForWrite(x, y, z);
        v->tsdf = z == 10 ? -100 : 100;
        v->weight = 1;
      }
  std::vector<float> vertices(3 * 10000);
  std::vector<int> triangles(3 * 10000);
  int nV = -1, nT = -1;
  // Colours are passed as null, and only positions and indices are requested.
  ASSERT_TRUE(volume.ExtractMesh(vertices.data(), nullptr, 10000, &nV, triangles.data(), 10000, &nT));
  // Each vertical edge from z = 10 to z = 11 at an (x, y) of the patch crosses zero once. Linear
  // interpolation between -100 and +100 gives t = 100/200 = 0.5, hence z = 10.5. Unwelded copies
  // at grain borders would push the count above 1600.
  EXPECT_EQ(nV, 40 * 40);  // one vertex per vertical edge
  // The 40 × 40 vertices span 39 × 39 cubes, with two triangles each.
  EXPECT_EQ(nT, 2 * 39 * 39);
  for (int i = 0; i < nV; ++i) EXPECT_EQ(vertices[3 * i + 2], 10.5f);
}

// A random tsdf in every voxel of a box that crosses grain borders, its
// outer layer at +100: every kind of cube, ambiguous faces and cubes
// included, and a surface that cannot leave the box. It must come out closed
// and consistently oriented, enclosing the negative voxels (positive volume).
TEST(SurfaceExtraction, RandomFieldsExtractAsClosedOrientedSurfaces) {
  constexpr int kLow = 20, kHigh = 44;  // the box, grains of 32 voxels
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    GrainVolume volume(1.0f, 64, 64, 64, 32.0f, 32.0f, 32.0f, 16);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> magnitude(1, 100);  // never 0: no vertex on a corner
    for (int z = kLow; z <= kHigh; ++z)
      for (int y = kLow; y <= kHigh; ++y)
        for (int x = kLow; x <= kHigh; ++x) {
          const bool outer = x == kLow || x == kHigh || y == kLow || y == kHigh || z == kLow || z == kHigh;
          GreyVoxel* v = volume.GrainVoxelForWrite(x, y, z);
          // Outer voxels are always +100, and the || short-circuit draws no random numbers for
          // them. Inner voxels get a random sign and magnitude, fixed by the seed.
          const int sign = outer || random() % 2 == 0 ? 1 : -1;
          v->tsdf = static_cast<int16_t>(outer ? 100 : sign * magnitude(random));
          v->weight = 1;
        }
    Mesh m;
    m.vertices.resize(3 * 200000);
    m.triangles.resize(3 * 400000);
    ASSERT_TRUE(volume.ExtractMesh(m.vertices.data(), nullptr, 200000, &m.vertexCount, m.triangles.data(),
                                   400000, &m.triangleCount));
    ASSERT_GT(m.triangleCount, 10000);
    // Staying below the capacity shows the mesh was not cut short, so the closedness checks apply.
    ASSERT_LT(m.vertexCount, 200000 - 1);
    const Topology t = Analyse(m);
    EXPECT_EQ(t.boundaryOrNonManifoldEdges, 0);
    EXPECT_EQ(t.nonManifoldVertices, 0);
    EXPECT_EQ(t.usedVertices, m.vertexCount);
    EXPECT_EQ(DuplicateVertices(m), 0);
    // The negative voxels lie inside, so outward orientation gives a positive volume.
    EXPECT_GT(SignedVolume(m), 0.0);
  }
}

TEST(SurfaceExtraction, StopsAtTheVertexLimit) {
  auto engine = MakeEngine(2);
  synthetic::PointSet sphere =
      synthetic::SampleSphere(engine_test::kSphereCentre, engine_test::kSphereRadius, 0.5);
  Fuse(engine.get(), sphere);
  const Mesh m = Extract(engine.get(), 1000, 100000);
  EXPECT_TRUE(m.ok);
  // Extraction stops at exactly the capacity and still reports success.
  EXPECT_EQ(m.vertexCount, 1000);
  EXPECT_GT(m.triangleCount, 0);
  // Triangles refer only to vertices that were written.
  for (int i = 0; i < 3 * m.triangleCount; ++i) ASSERT_LT(m.triangles[i], 1000);
  // Nothing is written beyond the limits.
  EXPECT_EQ(m.vertices[3 * 1000], 0.0f);
  const Mesh few = Extract(engine.get(), 100000, 50);
  EXPECT_TRUE(few.ok);
  // The triangle limit is honoured independently, and slot 50 keeps its initial -1.
  EXPECT_EQ(few.triangleCount, 50);
  EXPECT_EQ(few.triangles[3 * 50], -1);
}

TEST(SurfaceExtraction, TinyBuffersStillWork) {
  auto engine = MakeEngine(1);
  synthetic::PointSet sphere = synthetic::SampleSphere(engine_test::kSphereCentre, 5.0, 0.5);
  Fuse(engine.get(), sphere);
  const Mesh m = Extract(engine.get(), 10, 10);  // fewer vertices than one bucket's worth
  EXPECT_TRUE(m.ok);
  EXPECT_EQ(m.vertexCount, 10);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Extraction into a huge vertex buffer in a process whose address space
// cannot hold the weld table (its buckets, some 200 MB for this buffer; the
// buffers themselves are never touched); exits 0 when the failure is
// reported with zero counts.
void ExtractWithoutMemoryForTheWeldTable() {
  auto engine = MakeEngine(1);
  synthetic::PointSet sphere = synthetic::SampleSphere(engine_test::kSphereCentre, 5.0, 0.5);
  Fuse(engine.get(), sphere);
  // The address space in use now (first field of statm, in pages) and 64 MB.
  std::ifstream statm("/proc/self/statm");
  unsigned long long pages = 0;
  statm >> pages;
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  // For example, 10000 pages of 4096 bytes give about 41 MB in use, so the limit becomes about 105
  // MB. That is far below the weld table's needs.
  limit.rlim_cur = pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)) + (64ull << 20);
  setrlimit(RLIMIT_AS, &limit);
  // The counts start at 77 so that zeros prove the failure path wrote them.
  int nV = 77, nT = 77;
  float vertex[3];
  int triangle[3];
  // The one-triangle buffers are enough because extraction fails before writing anything.
  const bool ok = engine->ConstructTriangleMesh(vertex, nullptr, 2000000000, &nV, triangle, 1, &nT);
  std::exit(!ok && nV == 0 && nT == 0 ? 0 : 1);
}

TEST(SurfaceExtractionDeathTest, WeldTableFailureWritesZeroCounts) {
  // EXPECT_EXIT runs the function in a child process, so the lowered address-space limit never
  // affects the other tests.
  EXPECT_EXIT(ExtractWithoutMemoryForTheWeldTable(), testing::ExitedWithCode(0), "");
}
#endif

// count is in/out: it holds the buffer's capacity in points on entry and the number written on
// return. The colour buffer has three extra bytes, and filling it with 7 shows which bytes were
// written.
TEST(VolumeSurface, OnePointPerObservedVoxelWithinTheCapacity) {
  for (bool colour : {true, false}) {
    auto engine = MakeEngine(1, colour);
    synthetic::PointSet sphere = synthetic::SampleSphere(engine_test::kSphereCentre, 5.0, 0.5);
    Fuse(engine.get(), sphere);
    std::vector<float> points(3 * 100000);
    std::vector<unsigned char> colors(3 * 100000 + 3, 7);
    int count = 100000;
    engine->GetVolumeSurface(points.data(), colors.data(), count);
    EXPECT_GT(count, 1000);
    const int all = count;
    if (!colour) {
      // Without colour fusion, points come back as 128, 0, 128.
      EXPECT_EQ(colors[0], 128);
      EXPECT_EQ(colors[1], 0);
      EXPECT_EQ(colors[2], 128);
    }
    count = 500;
    std::fill(colors.begin(), colors.end(), 7);
    engine->GetVolumeSurface(points.data(), colors.data(), count);
    EXPECT_EQ(count, 500);
    // Only the first 500 colour triples are written, and the byte after them keeps the fill value.
    EXPECT_EQ(colors[3 * 500], 7);  // nothing past the capacity
    EXPECT_LT(count, all);
    int unchanged = 3;
    // With null points nothing is written and count keeps its value.
    engine->GetVolumeSurface(nullptr, colors.data(), unchanged);
    EXPECT_EQ(unchanged, 3);
  }
}

}  // namespace
