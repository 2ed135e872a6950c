/*
 * Tests TriangulatePointGrid and CompactGridMesh on tiny hand-built grids. A Grid holds w x h
 * points with x = column + 1, y = row and a single depth, so mirroring shows as a sign change and
 * every corner can be named by index. Its Triangulate fills a buffer sized for two triangles per
 * cell and shrinks it to the returned count. The cases cover the depth window bounds, the 20 mm
 * edge limit, corner order and winding, and compaction with and without colours.
 */
#include "reconstruction/scan/frame_meshing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Grid {
  int width, height;
  std::vector<float> points;
  Grid(int w, int h, float z) : width(w), height(h), points(3 * w * h) {
    for (int i = 0; i < w * h; ++i) {
      // The + 1 keeps column 0 away from x = 0, whose mirror -0 would compare equal and hide the
      // sign change.
      points[3 * i] = static_cast<float>(i % w) + 1.0f;
      points[3 * i + 1] = static_cast<float>(i / w);
      points[3 * i + 2] = z;
    }
  }
  float& Z(int i) { return points[3 * i + 2]; }
  int Triangulate(std::vector<Index3i>* out, int depthMin, int depthMax) {
    // Entries are filled with -1 so that any the call leaves unwritten stay visible.
    out->assign(2 * (width - 1) * (height - 1), Index3i{-1, -1, -1});
    const int n = TriangulatePointGrid(points.data(), out->data(), width, height, depthMin, depthMax);
    out->resize(n);
    return n;
  }
};

bool Same(const Index3i& a, const Index3i& b) { return a.a == b.a && a.b == b.b && a.c == b.c; }

TEST(TriangulatePointGrid, EmptyGridGivesNoTrianglesButIsMirrored) {
  Grid g(3, 3, 0.0f);
  std::vector<Index3i> t;
  EXPECT_EQ(g.Triangulate(&t, 100, 250), 0);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(g.points[3 * i], -static_cast<float>(i % 3 + 1));
}

TEST(TriangulatePointGrid, LowerBoundIsHalvedInIntegersAndStrict) {
  struct Case {
    float z;
    int triangles;
  };
  // The cases straddle both bounds: 50.5 is inside and 50 is not, 501.9 is inside and 502 is not.
  for (Case c : {Case{50.5f, 2}, Case{50.0f, 0}, Case{501.9f, 2}, Case{502.0f, 0}}) {
    Grid g(2, 2, c.z);
    std::vector<Index3i> t;
    // depthMin 101 -> lower bound 50; depthMax 251 -> upper bound 502.
    EXPECT_EQ(g.Triangulate(&t, 101, 251), c.triangles) << c.z;
  }
}

TEST(TriangulatePointGrid, CellCornersAndTheTwentyMillimetreLimit) {
  Grid g(2, 2, 300.0f);
  g.Z(3) = 319.9f;
  std::vector<Index3i> t;
  ASSERT_EQ(g.Triangulate(&t, 100, 250), 2);
  EXPECT_TRUE(Same(t[0], {2, 1, 0}));  // (C, B, A)
  EXPECT_TRUE(Same(t[1], {1, 2, 3}));  // (B, C, D)
  Grid h(2, 2, 300.0f);
  // |D - B| = 20 fails the strict limit, so only (C, B, A) remains.
  h.Z(3) = 320.0f;
  ASSERT_EQ(h.Triangulate(&t, 100, 250), 1);
  EXPECT_TRUE(Same(t[0], {2, 1, 0}));
}

TEST(TriangulatePointGrid, EdgesACAndDCAreNotTested) {
  Grid g(2, 2, 300.0f);
  g.Z(0) = 300.0f;  // A
  g.Z(1) = 310.0f;  // B
  g.Z(2) = 320.0f;  // C: |A - C| = 20, |B - C| = 10
  g.Z(3) = 329.0f;  // D: |D - B| = 19, |D - C| = 9
  std::vector<Index3i> t;
  EXPECT_EQ(g.Triangulate(&t, 100, 250), 2);
}

// Cells go left to right, and each cell gives its upper triangle before its lower one.
TEST(TriangulatePointGrid, RowsThenColumnsInOrder) {
  Grid g(3, 2, 300.0f);
  std::vector<Index3i> t;
  ASSERT_EQ(g.Triangulate(&t, 100, 250), 4);
  EXPECT_TRUE(Same(t[0], {3, 1, 0}));
  EXPECT_TRUE(Same(t[1], {1, 3, 4}));
  EXPECT_TRUE(Same(t[2], {4, 2, 1}));
  EXPECT_TRUE(Same(t[3], {2, 4, 5}));
}

TEST(CompactGridMesh, MovesUsedPointsDownAndRenumbers) {
  std::vector<float> points(3 * 12);
  for (int i = 0; i < 36; ++i) points[i] = static_cast<float>(i);
  std::vector<unsigned char> colours(36);
  for (int i = 0; i < 36; ++i) colours[i] = static_cast<unsigned char>(100 + i);
  std::vector<int> map(12);
  // Points 5, 6 and 9 stay in order as 0, 1 and 2.
  Index3i tri = {9, 5, 6};
  int n = 12;
  CompactGridMesh(map.data(), &n, points.data(), colours.data(), 1, &tri);
  EXPECT_EQ(n, 3);
  EXPECT_TRUE(Same(tri, {2, 0, 1}));
  const float expectPoints[9] = {15, 16, 17, 18, 19, 20, 27, 28, 29};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(points[i], expectPoints[i]) << i;
    EXPECT_EQ(colours[i], 100 + static_cast<int>(expectPoints[i])) << i;
  }
}

TEST(CompactGridMesh, ColoursStayWhenNoColourGridIsGiven) {
  std::vector<float> points(3 * 4, 1.0f);
  std::vector<int> map(4);
  Index3i tri = {1, 2, 3};
  int n = 4;
  // With null colours only the points move, and unused point 0 brings n from 4 to 3.
  CompactGridMesh(map.data(), &n, points.data(), nullptr, 1, &tri);
  EXPECT_EQ(n, 3);
  EXPECT_TRUE(Same(tri, {0, 1, 2}));
}

}  // namespace
