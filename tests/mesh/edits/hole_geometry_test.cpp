/*
 * Checks the geometry helpers for filling holes: closest points between segments, projecting a
 * point onto a segment, ranking the vertex pairs that could split a hole loop, and the
 * vertex-normal test for a proposed split. FindSplitCandidates is checked by hand on a square, a
 * triangle and a narrow slot. It is then compared with ReferenceRanking, which applies its scoring
 * and insertion rule literally, over random loops with ties, NaN and overflowing coordinates.
 * TestSplitNormals runs on small meshes, with and without a normal buffer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "mesh/edits/hole_triangulation.h"
#include "mesh/edits/segment_geometry.h"
#include "mesh/edits/split_candidates.h"
#include "support/mesh_shapes.h"

namespace {

struct SegmentCase {
  const char* name;
  LineSegment a, b;
  float s, t, d2;
};

class ClosestPointsCases : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(ClosestPointsCases, GivesTheAnalyticParametersAndDistance) {
  const SegmentCase& c = GetParam();
  // Outputs start at -9 so that an output the call leaves unwritten fails the comparison instead
  // of matching by chance.
  float s = -9, t = -9, d2 = -9;
  ClosestPointsOnSegments(c.a, c.b, &s, &t, &d2);
  EXPECT_FLOAT_EQ(s, c.s);
  EXPECT_FLOAT_EQ(t, c.t);
  EXPECT_FLOAT_EQ(d2, c.d2);
}

// Crossing meets at (1, 0, 0) and (1, 0, 1), one apart in z. ParallelUsesStartPoints gives s = t =
// 0 and (2 - 0)² + 1² = 5. A zero-length segment gets parameter 0, and TwoPoints gives 0 + 9 + 16
// = 25.
INSTANTIATE_TEST_SUITE_P(
    Segments, ClosestPointsCases,
    ::testing::Values(
        SegmentCase{"Crossing", {{0, 0, 0}, {2, 0, 0}}, {{1, -1, 1}, {1, 1, 1}}, 0.5f, 0.5f, 1.0f},
        SegmentCase{"Unclamped", {{0, 0, 0}, {1, 0, 0}}, {{3, -1, 1}, {3, 1, 1}}, 3.0f, 0.5f, 1.0f},
        SegmentCase{"ParallelUsesStartPoints", {{0, 0, 0}, {1, 0, 0}}, {{2, 1, 0}, {5, 1, 0}}, 0, 0, 5.0f},
        SegmentCase{"PointAgainstSegment", {{1, 1, 0}, {1, 1, 0}}, {{0, 0, 0}, {2, 0, 0}}, 0, 0.5f, 1.0f},
        SegmentCase{"SegmentAgainstPoint", {{0, 0, 0}, {4, 0, 0}}, {{1, 2, 0}, {1, 2, 0}}, 0.25f, 0, 4.0f},
        SegmentCase{"TwoPoints", {{1, 0, 0}, {1, 0, 0}}, {{1, 3, 4}, {1, 3, 4}}, 0, 0, 25.0f}),
    [](const ::testing::TestParamInfo<SegmentCase>& info) { return info.param.name; });

TEST(ProjectPointOnSegment, ParameterAlongTheLineOrZeroForAPoint) {
  float s = -1;
  ProjectPointOnSegment({3, 4, 0}, {{0, 0, 0}, {10, 0, 0}}, &s);
  EXPECT_FLOAT_EQ(s, 0.3f);
  ProjectPointOnSegment({-5, 4, 0}, {{0, 0, 0}, {10, 0, 0}}, &s);
  EXPECT_FLOAT_EQ(s, -0.5f);
  ProjectPointOnSegment({3, 4, 0}, {{1, 1, 1}, {1, 1, 1}}, &s);
  EXPECT_EQ(s, 0.0f);
}

// Identity loop, so loop entries and point indices coincide in these tests.
std::vector<int> Iota(int m) {
  std::vector<int> loop(m);
  for (int k = 0; k < m; ++k) loop[k] = k;
  return loop;
}

// Both diagonals have shorter arc 2 and squared length 2, so each scores 4 / 2 = 2. A pair goes in
// front of the first score that is not greater, so (1, 3), found after (0, 2), ends up first. Both
// scores exceed 1.01, so 2 are usable.
TEST(FindSplitCandidates, SquareRanksTheLaterOfTwoEqualPairsFirst) {
  const std::vector<Point3f> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  int firsts[kSplitCandidateCapacity], seconds[kSplitCandidateCapacity];
  float perimeter = 0;
  EXPECT_EQ(FindSplitCandidates(square.data(), Iota(4).data(), 4, firsts, seconds, 100, &perimeter), 2);
  EXPECT_EQ(perimeter, 4.0f);
  EXPECT_EQ(firsts[0], 1);
  EXPECT_EQ(seconds[0], 3);
  EXPECT_EQ(firsts[1], 0);
  EXPECT_EQ(seconds[1], 2);
}

// The only pair two apart, (0, 2), is joined by the closing edge, so nothing is ranked; the
// perimeter is 1 + 1 + √2.
TEST(FindSplitCandidates, TriangleHasNoPair) {
  const std::vector<Point3f> triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  int firsts[4], seconds[4];
  float perimeter = 0;
  EXPECT_EQ(FindSplitCandidates(triangle.data(), Iota(3).data(), 3, firsts, seconds, 4, &perimeter), 0);
  EXPECT_NEAR(perimeter, 2 + std::sqrt(2.0), 1e-6);
}

TEST(FindSplitCandidates, NarrowHoleJoinsFacingVerticesAcrossIt) {
  // Two long sides 0.3 apart: 0..10 along y = 0, back along y = 0.3.
  std::vector<Point3f> slot;
  for (int x = 0; x <= 10; ++x) slot.push_back({float(x), 0, 0});
  for (int x = 10; x >= 0; --x) slot.push_back({float(x), 0.3f, 0});
  const int m = static_cast<int>(slot.size());
  int firsts[kSplitCandidateCapacity], seconds[kSplitCandidateCapacity];
  float perimeter = 0;
  // The perimeter is 20.6. The pair at x joins index x to index 21 - x, with shorter arc min(0.3 +
  // 2x, 20.3 - 2x) and squared length 0.09, so x = 5 scores highest: 10.3² / 0.09 ≈ 1179.
  ASSERT_GT(FindSplitCandidates(slot.data(), Iota(m).data(), m, firsts, seconds, 100, &perimeter), 2);
  EXPECT_EQ(slot[firsts[0]].x, slot[seconds[0]].x);
  EXPECT_NE(slot[firsts[0]].y, slot[seconds[0]].y);
  EXPECT_EQ(slot[firsts[0]].x, 5.0f);  // halfway round: the shorter way is longest there
}

// The ranking rule taken literally: each pair is inserted in front of the
// first entry whose score is not greater, scanning from the front.
struct Ranked {
  std::vector<int> firsts, seconds;
  int usable;
  float perimeter;
};

// Scores each non-adjacent pair as h² / d², where h is the shorter arc round the loop and d is the
// straight distance. Coincident vertices with a nonzero arc score infinity. Entries falling at or
// beyond capacity are dropped. usable counts the leading scores above 1.01f, but is at least 1
// whenever any pair was ranked.
Ranked ReferenceRanking(const std::vector<Point3f>& p, int capacity) {
  const int m = static_cast<int>(p.size());
  auto length = [&](int a, int b) {
    const float dx = p[a].x - p[b].x, dy = p[a].y - p[b].y, dz = p[a].z - p[b].z;
    return float(std::sqrt(double(dx * dx + dy * dy + dz * dz)));
  };
  std::vector<double> c(m, 0.0);
  // Edge lengths are rounded to float but summed in double; c[q] is the arc length from vertex 0
  // to q.
  for (int q = 1; q < m; ++q) c[q] = c[q - 1] + length(q, q - 1);
  const double perimeter = c[m - 1] + length(0, m - 1);
  Ranked r;
  std::vector<double> scores;
  for (int i = 0; i + 2 < m; ++i) {
    for (int j = i + 2; j < m; ++j) {
      if (i == 0 && j == m - 1) continue;
      const double along = c[j] - c[i];
      const double h = std::min(perimeter - along, along);
      const double dx = p[i].x - p[j].x, dy = p[i].y - p[j].y, dz = p[i].z - p[j].z;
      const double score = h * h / (dx * dx + dy * dy + dz * dz);
      size_t pos = 0;
      while (pos < scores.size() && scores[pos] > score) ++pos;
      if (pos >= size_t(capacity)) continue;
      scores.insert(scores.begin() + pos, score);
      r.firsts.insert(r.firsts.begin() + pos, i);
      r.seconds.insert(r.seconds.begin() + pos, j);
      if (scores.size() > size_t(capacity)) {
        scores.pop_back();
        r.firsts.pop_back();
        r.seconds.pop_back();
      }
    }
  }
  int usable = 0;
  while (usable < int(scores.size()) && scores[usable] > double(1.01f)) ++usable;
  r.usable = scores.empty() ? 0 : std::max(usable, 1);
  r.perimeter = float(perimeter);
  return r;
}

TEST(FindSplitCandidates, MatchesLiteralRankingOnRandomAndDegenerateLoops) {
  std::mt19937 random(7);
  // Seed 7 keeps the rounds reproducible. Every third round draws coordinates from {0, 1}, giving
  // ties and coincident points, and odd rounds stay in z = 0.
  for (int round = 0; round < 300; ++round) {
    const int m = 4 + static_cast<int>(random() % 40);
    std::uniform_int_distribution<int> lattice(0,
                                               round % 3 == 0 ? 1 : 6);  // small lattices: ties, coincidences
    std::vector<Point3f> p(m);
    for (Point3f& q : p)
      q = {float(lattice(random)), float(lattice(random)), round % 2 ? 0.0f : float(lattice(random))};
    // A NaN coordinate and a value whose square overflows float give non-finite lengths and
    // scores.
    if (round % 5 == 1) p[random() % m].x = std::nanf("");
    if (round % 7 == 2) p[random() % m].y = 3e38f;
    const int capacity = round % 4 == 0 ? 100 : 1 + static_cast<int>(random() % 30);
    // Prefilled with -1, then cut to the expected length, so only the entries the ranking defines
    // are compared.
    std::vector<int> firsts(capacity, -1), seconds(capacity, -1);
    float perimeter = 0;
    const int usable =
        FindSplitCandidates(p.data(), Iota(m).data(), m, firsts.data(), seconds.data(), capacity, &perimeter);
    const Ranked expected = ReferenceRanking(p, capacity);
    ASSERT_EQ(usable, expected.usable) << "round " << round;
    // Compared bit for bit because a NaN input makes the perimeter NaN, which never equals itself
    // under ==.
    ASSERT_EQ(0, std::memcmp(&perimeter, &expected.perimeter, sizeof(float)));
    firsts.resize(expected.firsts.size());
    seconds.resize(expected.seconds.size());
    ASSERT_EQ(firsts, expected.firsts) << "round " << round;
    ASSERT_EQ(seconds, expected.seconds) << "round " << round;
  }
}

struct NormalCase {
  const char* name;
  Point3f vertexNormal;  // given to every vertex
  bool withNormals;
  bool accepted;
};

class SplitNormalCases : public ::testing::TestWithParam<NormalCase> {};

// A counter-clockwise square loop (seen from +z): the patches that fill it
// face -z, so vertex normals along -z agree and +z disagree.
TEST_P(SplitNormalCases, AcceptsPatchesThatFaceWithTheVertexNormals) {
  const NormalCase& c = GetParam();
  auto mesh = test_support::MakeMesh({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, -1, 0}}, {}});
  if (c.withNormals) {
    Point3f* normals = mesh->NewNormalBuffer();
    for (int v = 0; v < 5; ++v) normals[v] = c.vertexNormal;
  }
  const std::vector<int> loop = {0, 4, 1, 2, 3};
  // A sideways normal, perpendicular to the patches, is accepted like an agreeing one. Without a
  // normal buffer the split is accepted whatever vertexNormal holds.
  EXPECT_EQ(TestSplitNormals(mesh.get(), loop.data(), 5, 1, 3), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(Normals, SplitNormalCases,
                         ::testing::Values(NormalCase{"Agreeing", {0, 0, -1}, true, true},
                                           NormalCase{"Opposing", {0, 0, 1}, true, false},
                                           NormalCase{"Sideways", {1, 0, 0}, true, true},
                                           NormalCase{"NoNormals", {0, 0, 1}, false, true}),
                         [](const ::testing::TestParamInfo<NormalCase>& info) { return info.param.name; });

TEST(TestSplitNormals, FlatSideHasNoDirectionAndPasses) {
  // Side A of (0, 2) is the straight run 0-1-2: zero area, NaN mean.
  auto mesh = test_support::MakeMesh({{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, -1, 0}}, {}});
  Point3f* normals = mesh->NewNormalBuffer();
  for (int v = 0; v < 4; ++v) normals[v] = {0, 0, 1};
  const std::vector<int> loop = {0, 1, 2, 3};
  // Side B (2, 3, 0) runs clockwise seen from +z, so its patch faces +z.
  EXPECT_TRUE(TestSplitNormals(mesh.get(), loop.data(), 4, 0, 2));
  // With the normals flipped, side B's +z patch disagrees and flat side A cannot outweigh it, so
  // the split is refused.
  for (int v = 0; v < 4; ++v) normals[v] = {0, 0, -1};
  EXPECT_FALSE(TestSplitNormals(mesh.get(), loop.data(), 4, 0, 2));
}

}  // namespace
