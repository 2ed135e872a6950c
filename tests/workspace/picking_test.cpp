// The view's projection and picking against brute force and the library's
// own picking, over a table of view states.
#include "workspace/picking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "support/mesh_builder.h"
#include "support/mesh_shapes.h"
#include "support/view_state_guard.h"
#include "tarvel3d.h"
#include "view_states.h"
#include "workspace/view_projection.h"

namespace {

using test_support::MakeMesh;
using test_support::MeshData;

// Vertices spread over the view of every case.
std::vector<Point3f> SpreadPoints() {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> coordinate(-150, 150);
  std::vector<Point3f> points;
  for (int i = 0; i < 2000; ++i)
    points.push_back({coordinate(random), coordinate(random), coordinate(random)});
  return points;
}

TEST(Picking, ProjectionMatchesTheViewFormulasInDoubleForEveryViewState) {
  ViewStateGuard guard;
  for (const auto& c : test_support::ViewCases()) {
    test_support::ApplyViewCase(c);
    const WindowProjection projection;
    int exact = 0;
    const std::vector<Point3f> points = SpreadPoints();
    for (const Point3f& v : points) {
      const test_support::DoublePoint want = test_support::BruteForceProjection(v);
      const ScreenPoint got = projection.Project(v);
      // Float scales may round a point lying on a pixel boundary one way or the other.
      EXPECT_LE(std::abs(got.x - std::trunc(want.x)), 1) << c.name;
      EXPECT_LE(std::abs(got.y - std::trunc(want.y)), 1) << c.name;
      EXPECT_NEAR(projection.Depth(v), want.depth, 1e-3) << c.name;
      exact += got.x == std::trunc(want.x) && got.y == std::trunc(want.y);
    }
    EXPECT_GE(exact, static_cast<int>(points.size()) * 99 / 100) << c.name;
  }
}

TEST(Picking, ProjectionPutsTriangleCentresWhereTheLibraryPickingDoes) {
  ViewStateGuard guard;
  std::mt19937 random(5);
  std::uniform_real_distribution<float> coordinate(-60, 60);
  for (const auto& c : test_support::ViewCases()) {
    test_support::ApplyViewCase(c);
    int hits = 0;
    for (int i = 0; i < 200; ++i) {
      MeshData m{{{coordinate(random), coordinate(random), coordinate(random)},
                  {coordinate(random), coordinate(random), coordinate(random)},
                  {coordinate(random), coordinate(random), coordinate(random)}},
                 {{0, 1, 2}}};
      auto owned = MakeMesh(m);
      TriangleMesh* slots[1] = {owned.get()};
      const WindowProjection projection;
      ScreenPoint s[3];
      for (int k = 0; k < 3; ++k) s[k] = projection.Project(m.vertices[k]);
      const int cx = static_cast<int>((s[0].x + s[1].x + s[2].x) / 3.0);
      const int cy = static_cast<int>((s[0].y + s[1].y + s[2].y) / 3.0);
      // Each corner is inside (on) the triangle: the library hits it there,
      // and publishes the centre of its own projected corners.
      int mesh = -1, triangle = -1, edge = 0;
      bool hit = false;
      for (int k = 0; k < 3 && !hit; ++k)
        hit = SelectTriangle(s[k].x, s[k].y, slots, 1, &mesh, &triangle, &edge);
      if (!hit) continue;  // a triangle seen edge-on
      ++hits;
      EXPECT_EQ(seltripos_x, cx) << c.name;
      EXPECT_EQ(seltripos_y, cy) << c.name;
    }
    EXPECT_GT(hits, 150) << c.name;
  }
}

// Two unit-spaced grids of 8 x 8 squares, one above the other (z = 0 and
// z = 5), the upper moved by (0.3, 0.2).
struct TwoLayers {
  std::unique_ptr<TriangleMesh> lower, upper;
  TwoLayers() {
    MeshData a = test_support::Grid(8, 8);
    MeshData b = test_support::Grid(8, 8);
    for (Point3f& v : a.vertices) v = {v.x * 10 - 40, v.y * 10 - 40, 0};
    for (Point3f& v : b.vertices) v = {v.x * 10 - 37, v.y * 10 - 38, 5};
    lower = MakeMesh(a);
    upper = MakeMesh(b);
  }
};

TEST(Picking, EveryVisibleSlotPicksWhatTheLibraryPicksAndHiddenSlotsAreSkipped) {
  ViewStateGuard guard;
  TwoLayers layers;
  TriangleMesh* slots[3] = {layers.lower.get(), nullptr, layers.upper.get()};
  for (const auto& c : test_support::ViewCases()) {
    test_support::ApplyViewCase(c);
    std::mt19937 random(3);
    std::uniform_int_distribution<int> x(0, c.width - 1), y(0, c.height - 1);
    const bool all[3] = {true, true, true};
    const bool lowerOnly[3] = {true, true, false};
    for (int i = 0; i < 300; ++i) {
      const int px = x(random), py = y(random);
      preindex_Triangle = i % 5;
      int wantMesh, wantTriangle, wantEdge = 0;
      const bool want = SelectTriangle(px, py, slots, 3, &wantMesh, &wantTriangle, &wantEdge);
      const int wantCentre[4] = {seltripos_x, seltripos_y, pre_seltirpos_x, pre_seltirpos_y};
      seltripos_x = seltripos_y = pre_seltirpos_x = pre_seltirpos_y = -7;
      int mesh, triangle, edge = 0;
      ASSERT_EQ(PickTriangle(px, py, slots, all, 3, &mesh, &triangle, &edge), want);
      EXPECT_EQ(mesh, wantMesh);
      EXPECT_EQ(triangle, wantTriangle);
      if (want) {
        EXPECT_EQ(edge, wantEdge);
        EXPECT_EQ(seltripos_x, wantCentre[0]);
        EXPECT_EQ(seltripos_y, wantCentre[1]);
      }
      EXPECT_EQ(pre_seltirpos_x, wantCentre[2]);
      EXPECT_EQ(pre_seltirpos_y, wantCentre[3]);
      // Hiding the upper layer leaves the lower one to be picked.
      TriangleMesh* lower[1] = {layers.lower.get()};
      int lowerMesh, lowerTriangle, lowerEdge;
      const bool lowerHit = SelectTriangle(px, py, lower, 1, &lowerMesh, &lowerTriangle, &lowerEdge);
      ASSERT_EQ(PickTriangle(px, py, slots, lowerOnly, 3, &mesh, &triangle, nullptr), lowerHit);
      EXPECT_EQ(triangle, lowerTriangle);
      EXPECT_EQ(mesh, lowerHit ? 0 : -1);
    }
  }
}

TEST(Picking, NearerTriangleWinsAndAnEdgeMidpointNamesTheSharedEdge) {
  ViewStateGuard guard;
  test_support::ApplyViewCase(test_support::ViewCases()[1]);
  TwoLayers layers;
  TriangleMesh* slots[2] = {layers.lower.get(), layers.upper.get()};
  const bool visible[2] = {true, true};
  const WindowProjection projection;
  // Inside a triangle of the upper (nearer, larger depth) layer.
  const ScreenPoint p = projection.Project({-37 + 13, -38 + 17, 5});
  int mesh, triangle, edge;
  ASSERT_TRUE(PickTriangle(p.x, p.y, slots, visible, 2, &mesh, &triangle, &edge));
  EXPECT_EQ(mesh, 1);
  // The midpoint of a square's diagonal: corners 0-2 of its first triangle
  // (edge 3) and corners 0-1 of the second (edge 1).
  TriangleMesh* lower[1] = {layers.lower.get()};
  const ScreenPoint mid = projection.Project({-40 + 25, -40 + 25, 0});
  ASSERT_TRUE(PickTriangle(mid.x, mid.y, lower, visible, 1, &mesh, &triangle, &edge));
  EXPECT_EQ(edge, triangle % 2 == 0 ? 3 : 1) << triangle;
  EXPECT_EQ(triangle / 2, 2 * 8 + 2);
}

TEST(Picking, NothingToPickGivesMinusOnes) {
  ViewStateGuard guard;
  auto empty = MakeMesh({});
  TriangleMesh* slots[2] = {empty.get(), nullptr};
  const bool visible[2] = {true, true};
  int mesh = 5, triangle = 5;
  EXPECT_FALSE(PickTriangle(1, 1, slots, visible, 2, &mesh, &triangle, nullptr));
  EXPECT_EQ(mesh, -1);
  EXPECT_EQ(triangle, -1);
}

}  // namespace
