/*
 * Checks how abnormal triangles are found, marked and deleted. Meshes are built from plain vertex
 * and triangle lists. FindAbnormalTriangles takes a bitmask of tests (non-manifold edge,
 * degenerate, duplicate, orientation) and writes the indices of the flagged triangles. Table cases
 * and two numeric edge cases pin down each test. A brute-force reference is then compared with it
 * on random triangle soups for every mask. The marking wrappers and deletion are checked on top of
 * the same finder.
 */
#include "mesh/edits/abnormal_triangles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "support/mesh_shapes.h"
#include "tarvel3d/mesh_edits.h"

namespace {

using test_support::MakeMesh;
using test_support::MeshData;

// Returns the flagged indices in the order written; entries past the returned count are dropped,
// so only the first count slots are compared.
std::vector<int> Find(const MeshData& data, unsigned tests) {
  auto mesh = MakeMesh(data);
  // One slot more than there are triangles, each preset to -7.
  std::vector<int> out(data.triangles.size() + 1, -7);
  const int count = FindAbnormalTriangles(mesh.get(), tests, out.data());
  out.resize(count);
  return out;
}

// Points in general position, so only the listed tests can flag.
const std::vector<Point3f> kScattered = {{0, 0, 0},       {1, 0, 0},        {0, 1, 0},
                                         {0.3f, 0.2f, 1}, {-1, 0.5f, 0.2f}, {0.5f, -1, -0.4f}};

// One table row: name becomes the test's name suffix, and flagged is the exact expected index
// list.
struct AbnormalCase {
  const char* name;
  std::vector<Index3i> triangles;
  unsigned tests;
  std::vector<int> flagged;
};

class AbnormalTriangleCases : public ::testing::TestWithParam<AbnormalCase> {};

TEST_P(AbnormalTriangleCases, FlagsExactlyTheExpectedTriangles) {
  const AbnormalCase& c = GetParam();
  EXPECT_EQ(Find({kScattered, c.triangles}, c.tests), c.flagged);
}

// Winding decides between the duplicate and orientation tests: (0,1,2) and (0,2,1) share corners,
// so both are duplicates, but no edge runs the same way in both, so orientation flags neither;
// (0,1,2) and (0,1,3) both run 0->1, so only orientation flags them.
INSTANTIATE_TEST_SUITE_P(
    Tests, AbnormalTriangleCases,
    ::testing::Values(
        AbnormalCase{"DuplicatesListedOnceWithAllTests", {{0, 1, 2}, {0, 1, 2}}, kAllAbnormalTests, {0, 1}},
        AbnormalCase{"DuplicatesByDuplicateTest", {{0, 1, 2}, {0, 1, 2}}, kDuplicateTest, {0, 1}},
        AbnormalCase{"DuplicatesByOrientationTest", {{0, 1, 2}, {0, 1, 2}}, kOrientationTest, {0, 1}},
        AbnormalCase{"ReversedDuplicateIsDuplicateButNotClash", {{0, 1, 2}, {0, 2, 1}}, kOrientationTest, {}},
        AbnormalCase{"ReversedDuplicateByDuplicateTest", {{0, 1, 2}, {0, 2, 1}}, kDuplicateTest, {0, 1}},
        AbnormalCase{"OppositeSharedEdgeIsClean", {{0, 1, 2}, {1, 0, 3}}, kAllAbnormalTests, {}},
        AbnormalCase{"SameDirectionSharedEdgeClashes", {{0, 1, 2}, {0, 1, 3}}, kOrientationTest, {0, 1}},
        AbnormalCase{"SameDirectionIsNoDuplicate", {{0, 1, 2}, {0, 1, 3}}, kDuplicateTest, {}},
        AbnormalCase{
            "ThreeTrianglesOnOneEdge", {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}, kNonManifoldEdgeTest, {0, 1, 2}},
        AbnormalCase{"TwoOnAnEdgeIsManifold", {{0, 1, 2}, {1, 0, 3}}, kNonManifoldEdgeTest, {}},
        AbnormalCase{"RepeatedCornerWithoutNeighbours", {{0, 0, 1}}, kDegenerateTest, {0}},
        AbnormalCase{"RepeatedCornerOnly", {{0, 1, 2}, {3, 4, 4}}, kDegenerateTest, {1}},
        AbnormalCase{"VertexContactIsClean", {{0, 1, 2}, {0, 3, 4}}, kAllAbnormalTests, {}},
        AbnormalCase{"DisabledTestsFlagNothing", {{0, 0, 1}, {0, 1, 2}, {0, 1, 2}}, 0u, {}}),
    [](const ::testing::TestParamInfo<AbnormalCase>& info) { return info.param.name; });

TEST(FindAbnormalTriangles, FlagsZeroCrossProductOfDistinctCollinearVertices) {
  // The first triangle's edge vectors (1,1,1) and (2,2,2) give an exactly zero cross product; the
  // second's (1,1,1) and (2,2,2.0001) give about (0.0001,-0.0001,0), which is not zero.
  MeshData data{{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}, {1, 1, 1}, {2, 2, 2.0001f}},
                {{0, 1, 2}, {3, 4, 5}}};
  EXPECT_EQ(Find(data, kDegenerateTest), std::vector<int>{0});
}

TEST(FindAbnormalTriangles, NanComponentCountsAsNonZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The edge vectors are (nan,0,0) and (0,0,0), so the cross product is (0,nan,nan); nan==0 is
  // false, and the triangle is not flagged even though vertices 0 and 2 coincide.
  MeshData data{{{0, 0, 0}, {nan, 0, 0}, {0, 0, 0}}, {{0, 1, 2}}};
  EXPECT_TRUE(Find(data, kDegenerateTest).empty());
}

// Reference: neighbourhoods by scanning every triangle, the tests as stated.
std::vector<int> BruteForceAbnormal(const MeshData& m, unsigned tests) {
  std::vector<int> flagged;
  const int n = static_cast<int>(m.triangles.size());
  for (int t = 0; t < n; ++t) {
    const Index3i& a = m.triangles[t];
    const int ta[3] = {a.a, a.b, a.c};
    // Neighbours are all other triangles sharing at least one corner with t; t itself is left out.
    std::vector<int> around;
    for (int u = 0; u < n; ++u) {
      const Index3i& b = m.triangles[u];
      if (u != t && (b.a == a.a || b.a == a.b || b.a == a.c || b.b == a.a || b.b == a.b || b.b == a.c ||
                     b.c == a.a || b.c == a.b || b.c == a.c)) {
        around.push_back(u);
      }
    }
    bool hit = false;
    if (tests & kNonManifoldEdgeTest) {
      for (int e = 0; e < 3 && !hit; ++e) {
        int uses = 0;
        for (int u : around) {
          const int tb[3] = {m.triangles[u].a, m.triangles[u].b, m.triangles[u].c};
          for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 3; ++y) uses += x != y && tb[x] == ta[e] && tb[y] == ta[(e + 1) % 3];
        }
        hit = uses > 1;
      }
    }
    // The tests run in order and stop at the first hit, because only membership in the flagged
    // list matters.
    if (!hit && (tests & kDegenerateTest)) {
      const Point3f c = test_support::Cross(test_support::Sub(m.vertices[a.b], m.vertices[a.a]),
                                            test_support::Sub(m.vertices[a.c], m.vertices[a.a]));
      hit = a.a == a.b || a.b == a.c || a.a == a.c || (c.x == 0 && c.y == 0 && c.z == 0);
    }
    if (!hit && (tests & kDuplicateTest)) {
      for (int u : around) {
        const int tb[3] = {m.triangles[u].a, m.triangles[u].b, m.triangles[u].c};
        int shared = 0;
        // A duplicate is a neighbour whose three corners all lie among t's corners, whatever their
        // order.
        for (int x = 0; x < 3; ++x) shared += tb[x] == ta[0] || tb[x] == ta[1] || tb[x] == ta[2];
        hit = hit || shared >= 3;
      }
    }
    if (!hit && (tests & kOrientationTest)) {
      for (int u : around) {
        const int tb[3] = {m.triangles[u].a, m.triangles[u].b, m.triangles[u].c};
        for (int x = 0; x < 3; ++x)
          for (int y = 0; y < 3; ++y) hit = hit || (ta[x] == tb[y] && ta[(x + 1) % 3] == tb[(y + 1) % 3]);
      }
    }
    if (hit) flagged.push_back(t);
  }
  return flagged;
}

TEST(FindAbnormalTriangles, MatchesBruteForceOnRandomTriangleSoupsForEveryMask) {
  // The fixed seed makes each failing round and mask reproducible from the message.
  std::mt19937 random(11);
  for (int round = 0; round < 40; ++round) {
    // Rounds give 4 to 10 vertices and 3 to 27 triangles, with corners that may repeat.
    const int vertices = 4 + round % 7;
    std::uniform_int_distribution<int> corner(0, vertices - 1);
    std::uniform_int_distribution<int> coordinate(0, 2);  // a coarse lattice makes exact zero areas likely
    MeshData m;
    for (int v = 0; v < vertices; ++v) {
      m.vertices.push_back({float(coordinate(random)), float(coordinate(random)), float(coordinate(random))});
    }
    const int triangles = 3 + round % 25;
    for (int t = 0; t < triangles; ++t)
      m.triangles.push_back({corner(random), corner(random), corner(random)});
    // Every mask from 0 up to kAllAbnormalTests is tried, including 0.
    for (unsigned mask = 0; mask <= kAllAbnormalTests; ++mask) {
      ASSERT_EQ(Find(m, mask), BruteForceAbnormal(m, mask)) << "round " << round << " mask " << mask;
    }
  }
}

TEST(MarkAbnormalTriangles, CleanClosedMeshFlagsNothingAndLeavesMarks) {
  auto mesh = MakeMesh(test_support::Icosphere(2));
  int triangles = 0;
  mesh->GetTriangleBuffer(&triangles);
  // Preset to 5, so any entry the call wrote would show.
  std::vector<unsigned char> marks(triangles, 5);
  EXPECT_EQ(MarkAbnormalTriangles(mesh.get(), marks.data()), 0);
  EXPECT_EQ(marks, std::vector<unsigned char>(triangles, 5));
}

TEST(MarkAbnormalTriangles, SetsOnlyFlaggedEntries) {
  auto mesh = MakeMesh({kScattered, {{0, 1, 2}, {3, 4, 5}, {0, 1, 4}}});
  std::vector<unsigned char> marks(3, 9);
  // Flagged entries become 1 and the rest keep 9; the triangle on 3,4,5 shares no edge with the
  // others.
  EXPECT_EQ(MarkAbnormalTriangles(mesh.get(), marks.data()), 2);  // (0,1,2) and (0,1,4) both run 0->1
  EXPECT_EQ(marks, (std::vector<unsigned char>{1, 9, 1}));
}

TEST(KZE_SelectAbnormalTriangles, ExportedMarkingAndNullArguments) {
  auto mesh = MakeMesh({kScattered, {{0, 0, 1}, {1, 2, 3}}});
  std::vector<char> marks(2, 0);
  EXPECT_EQ(KZE_SelectAbnormalTriangles(mesh.get(), marks.data()), 1);
  EXPECT_EQ(marks, (std::vector<char>{1, 0}));
  // A null mesh or a null marks buffer each give -1.
  EXPECT_EQ(KZE_SelectAbnormalTriangles(nullptr, marks.data()), -1);
  EXPECT_EQ(KZE_SelectAbnormalTriangles(mesh.get(), nullptr), -1);
}

TEST(DeleteAbnormalTriangles, RemovesFlaggedTrianglesAndTheirLoneVertices) {
  test_support::MeshData data = test_support::Icosphere(1);
  const int clean = static_cast<int>(data.triangles.size());
  const int lone = static_cast<int>(data.vertices.size());
  data.vertices.push_back({0, 0, 0});
  data.vertices.push_back({0.1f, 0, 0});
  // This triangle gets index clean, just past the icosphere's triangles.
  data.triangles.push_back({lone, lone, lone + 1});  // degenerate, its vertices used nowhere else
  auto mesh = MakeMesh(data);
  // Only the triangles from the first one given on are looked at.
  EXPECT_EQ(DeleteAbnormalTriangles(mesh.get(), clean + 1), 0);
  EXPECT_EQ(test_support::Contents(mesh.get()).triangles.size(), size_t(clean + 1));
  EXPECT_EQ(DeleteAbnormalTriangles(mesh.get(), clean), 1);
  const MeshData after = test_support::Contents(mesh.get());
  EXPECT_EQ(after.triangles.size(), size_t(clean));
  // The vertex count returns to lone, so both vertices used only by the deleted triangle are gone
  // too.
  EXPECT_EQ(after.vertices.size(), size_t(lone));
}

}  // namespace
