// The marching-cubes triangle table against the cube itself: for every cube
// index, the surface polygons are worked out from the corner signs alone (a
// face with all four edges cut keeps its corners with tsdf >= 0 apart), and
// each row must triangulate exactly those polygons, facing the way the
// extraction expects, using no edge that is not cut and no inner diagonal
// that lies in a face.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "reconstruction/fusion/marching_cubes.h"

namespace {

using Vec = std::array<double, 3>;
using Segment = std::pair<int, int>;  // directed, between two cube edges

Vec Minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec CrossOf(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double DotOf(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec Corner(int c) {
  return {double(kCubeCorner[c][0]), double(kCubeCorner[c][1]), double(kCubeCorner[c][2])};
}
Vec EdgeMiddle(int e) {
  const Vec f = Corner(kCubeEdge[e][0]), o = Corner(kCubeEdge[e][1]);
  return {(f[0] + o[0]) / 2, (f[1] + o[1]) / 2, (f[2] + o[2]) / 2};
}
bool Positive(int cubeIndex, int corner) { return (cubeIndex >> corner & 1) != 0; }
bool Cut(int cubeIndex, int e) {
  return Positive(cubeIndex, kCubeEdge[e][0]) != Positive(cubeIndex, kCubeEdge[e][1]);
}
bool EdgeHasCorner(int e, int c) { return kCubeEdge[e][0] == c || kCubeEdge[e][1] == c; }
// Whether two cube edges lie on one face of the cube.
bool OnOneFace(int e0, int e1) {
  for (int axis = 0; axis < 3; ++axis)
    for (int side = 0; side < 2; ++side) {
      bool both = true;
      for (int e : {e0, e1})
        both =
            both && kCubeCorner[kCubeEdge[e][0]][axis] == side && kCubeCorner[kCubeEdge[e][1]][axis] == side;
      if (both) return true;
    }
  return false;
}

// The directed segments in which the surface crosses the six faces. A
// segment runs so that the surface polygon, listed in table order, turns
// with its normal towards the corners with tsdf < 0 (the extraction stores
// each triangle with its first two corners exchanged, so the stored
// triangles face the side with tsdf >= 0).
std::set<Segment> FaceSegments(int cubeIndex) {
  std::set<Segment> segments;
  for (int axis = 0; axis < 3; ++axis)
    for (int side = 0; side < 2; ++side) {
      Vec outward{0, 0, 0};
      outward[axis] = side == 0 ? -1 : 1;
      std::vector<int> corners, cutEdges;
      for (int c = 0; c < 8; ++c)
        if (kCubeCorner[c][axis] == side) corners.push_back(c);
      for (int e = 0; e < 12; ++e)
        if (kCubeCorner[kCubeEdge[e][0]][axis] == side && kCubeCorner[kCubeEdge[e][1]][axis] == side &&
            Cut(cubeIndex, e))
          cutEdges.push_back(e);
      // Pairs of cut edges joined on this face, each with the in-face
      // direction from the segment towards the corners with tsdf < 0.
      std::vector<std::pair<Segment, Vec>> joined;
      if (cutEdges.size() == 4) {
        for (int c : corners) {
          if (!Positive(cubeIndex, c)) continue;
          std::vector<int> around;
          for (int e : cutEdges)
            if (EdgeHasCorner(e, c)) around.push_back(e);
          const Vec middle = EdgeMiddle(around[0]);
          joined.push_back({{around[0], around[1]}, Minus(middle, Corner(c))});
        }
      } else if (cutEdges.size() == 2) {
        const int e0 = cutEdges[0], e1 = cutEdges[1];
        int shared = -1;
        for (int c : corners)
          if (EdgeHasCorner(e0, c) && EdgeHasCorner(e1, c)) shared = c;
        Vec towardsNegative;
        if (shared >= 0) {
          const Vec middle = EdgeMiddle(e0);
          towardsNegative =
              Positive(cubeIndex, shared) ? Minus(middle, Corner(shared)) : Minus(Corner(shared), middle);
        } else {
          Vec negative{0, 0, 0}, positive{0, 0, 0};
          for (int c : corners)
            for (int k = 0; k < 3; ++k) (Positive(cubeIndex, c) ? positive : negative)[k] += Corner(c)[k];
          towardsNegative = Minus(negative, positive);
        }
        joined.push_back({{e0, e1}, towardsNegative});
      } else {
        EXPECT_EQ(cutEdges.size(), 0u) << "a face cuts an odd number of edges";
      }
      for (const auto& [pair, towardsNegative] : joined) {
        const Vec along = Minus(EdgeMiddle(pair.second), EdgeMiddle(pair.first));
        const bool forward = DotOf(CrossOf(towardsNegative, along), outward) < 0;
        segments.insert(forward ? pair : Segment{pair.second, pair.first});
      }
    }
  return segments;
}

// The row's triangles as edge triples.
std::vector<std::array<int, 3>> RowTriangles(int cubeIndex) {
  std::vector<std::array<int, 3>> triangles;
  const int8_t* row = kTriangleTable[cubeIndex];
  for (int k = 0; k + 2 < kMaxCubeEntries && row[k] >= 0; k += 3)
    triangles.push_back({row[k], row[k + 1], row[k + 2]});
  return triangles;
}

// Number of closed chains the directed segments form.
int Cycles(const std::set<Segment>& segments) {
  std::map<int, int> next;
  for (const Segment& s : segments) next[s.first] = s.second;
  std::set<int> seen;
  int cycles = 0;
  for (const auto& [start, unused] : next) {
    if (seen.count(start) != 0) continue;
    ++cycles;
    for (int at = start; seen.insert(at).second; at = next[at]) {
    }
  }
  return cycles;
}

TEST(MarchingCubesTable, EveryRowTriangulatesTheCubesOwnPolygons) {
  for (int cubeIndex = 0; cubeIndex < 256; ++cubeIndex) {
    SCOPED_TRACE(testing::Message() << "cube index " << cubeIndex);
    const std::vector<std::array<int, 3>> triangles = RowTriangles(cubeIndex);
    const int8_t* row = kTriangleTable[cubeIndex];
    for (size_t k = 3 * triangles.size(); k < static_cast<size_t>(kMaxCubeEntries); ++k)
      EXPECT_EQ(row[k], -1);

    std::map<Segment, int> uses;
    for (const auto& t : triangles) {
      for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(t[k] < 12 && Cut(cubeIndex, t[k])) << "edge " << int(t[k]) << " is not cut";
        ++uses[{t[k], t[(k + 1) % 3]}];
      }
      EXPECT_TRUE(t[0] != t[1] && t[1] != t[2] && t[0] != t[2]);
    }
    // What is left after the inner diagonals (used once each way) cancel is
    // the polygons' outline, and it must be the cube's own.
    std::set<Segment> outline;
    for (const auto& [s, n] : uses) {
      const auto back = uses.find({s.second, s.first});
      const int reverse = back == uses.end() ? 0 : back->second;
      EXPECT_LE(n, 1) << s.first << "->" << s.second << " used twice";
      if (reverse == 0) {
        outline.insert(s);
      } else {
        // An inner diagonal lying in a face would meet the neighbouring
        // cube's triangles there: an edge of four triangles.
        EXPECT_FALSE(OnOneFace(s.first, s.second)) << s.first << "-" << s.second << " lies in a face";
      }
    }
    const std::set<Segment> expected = FaceSegments(cubeIndex);
    EXPECT_EQ(outline, expected);
    // Triangulations of polygons with k sides have k - 2 triangles each.
    EXPECT_EQ(static_cast<int>(triangles.size()), static_cast<int>(expected.size()) - 2 * Cycles(expected));
  }
}

// Rows as the published table gives them, with edges 10 and 11 exchanged.
TEST(MarchingCubesTable, RowsReadAsPublished) {
  const std::vector<std::pair<int, std::vector<int>>> rows = {
      {0, {}},         {1, {0, 8, 3}}, {3, {1, 8, 3, 9, 8, 1}}, {4, {1, 2, 11}}, {6, {9, 2, 11, 0, 2, 9}},
      {8, {3, 10, 2}}, {255, {}},
  };
  for (const auto& [cubeIndex, published] : rows) {
    std::vector<int> ours;
    for (const auto& t : RowTriangles(cubeIndex)) ours.insert(ours.end(), t.begin(), t.end());
    EXPECT_EQ(ours, published) << "row " << cubeIndex;
  }
}

}  // namespace
