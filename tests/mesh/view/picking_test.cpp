/*
 * Checks window picking of mesh triangles and the wheel-zoom step that pans about a picked point,
 * both driven through global view state: window size, ScaleObj, CameraTrans, slot poses and the
 * pick outputs. SelectTriangle projects the meshes by slot 0's pose and finds the front-most
 * triangle under a cursor. It reports the mesh, the triangle and the nearest edge, and publishes
 * the view centre and selected positions. The tests pin each of these outputs with hand-traced
 * window coordinates. A brute-force picker then cross-checks random triangles under a full pose,
 * and SpecificPointScale is tested on a grid installed in slot 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "support/mesh_shapes.h"
#include "support/view_state_guard.h"
#include "tarvel3d/view_state.h"

namespace {

using test_support::MakeMesh;

// A 1900 x 1000 view at zoom 1 without pan: view (X, Y) lies at window
// (trunc(X + 950.5), trunc(500.5 - Y)).
class Picking : public testing::Test {
 protected:
  // These values fix every trace in this file; half the window, (950, 500), is where view (0, 0)
  // lands at zoom 1 without pan.
  void SetUp() override {
    iWidth = 1900;
    iHeight = 1000;
    ScaleObj = 1.0;
    CameraTrans[0] = CameraTrans[1] = 0.0f;
  }

  // Passes the list as a pointer and a count, so an empty vector gives a count of zero.
  bool Pick(int mx, int my, std::vector<TriangleMesh*> meshes) {
    return SelectTriangle(mx, my, meshes.data(), static_cast<int>(meshes.size()), &mesh, &triangle, &edge);
  }

  ViewStateGuard guard;
  // The outputs start at 99, a value SelectTriangle does not write, so a test can tell an output
  // left alone, as the miss test does with edge.
  int mesh = 99, triangle = 99, edge = 99;
};

// Window (850, 600), (1050, 600), (950, 300): barycentre (950, 500).
std::unique_ptr<TriangleMesh> Wedge(float z = 0.0f) {
  // Under the fixture's mapping, view -100 becomes window x 850 and window y 600, which gives the
  // corners named above.
  return MakeMesh({{{-100, -100, z}, {100, -100, z}, {0, 200, z}}, {{0, 1, 2}}});
}

// The centre is 950 - 10 = 940 and 500 + 20 = 520, so the view centre moves against the pan and
// the wedge's barycentre stays on it.
TEST_F(Picking, ProjectsWithZoomAndPanAndPublishesTheViewCentre) {
  ScaleObj = 2.0;
  CameraTrans[0] = 10.0f;
  CameraTrans[1] = 20.0f;
  // Window x = 2X + 940, y = 520 - 2Y: the wedge lies at (740, 720), (1140, 720), (940, 120).
  auto wedge = Wedge();
  EXPECT_TRUE(Pick(940, 520, {wedge.get()}));
  EXPECT_EQ(local_obj_centerx, 940.0f);
  EXPECT_EQ(local_obj_centery, 520.0f);
  EXPECT_EQ(seltripos_x, 940);
  EXPECT_EQ(seltripos_y, 520);
  // (741, 719) is just inside the bottom-left corner, where the left edge runs at x = 740 + (720 -
  // y) / 3, about 740.3; (739, 719) lies left of it and (940, 721) lies below the bottom edge.
  EXPECT_TRUE(Pick(741, 719, {wedge.get()}));
  EXPECT_FALSE(Pick(739, 719, {wedge.get()}));
  EXPECT_FALSE(Pick(940, 721, {wedge.get()}));
}

// Larger z counts as nearer: the z = 5 wedge wins whichever slot of the list it takes, and inside
// one mesh triangle 1 at z = 5 wins as well.
TEST_F(Picking, FrontMostOfTwoOverlappingTrianglesWins) {
  auto back = Wedge(0.0f), front = Wedge(5.0f);
  EXPECT_TRUE(Pick(950, 500, {back.get(), front.get()}));
  EXPECT_EQ(mesh, 1);
  EXPECT_TRUE(Pick(950, 500, {front.get(), back.get()}));
  EXPECT_EQ(mesh, 0);
  auto both =
      MakeMesh({{{-100, -100, 0}, {100, -100, 0}, {0, 200, 0}, {-100, -100, 5}, {100, -100, 5}, {0, 200, 5}},
                {{0, 1, 2}, {3, 4, 5}}});
  EXPECT_TRUE(Pick(950, 500, {both.get()}));
  EXPECT_EQ(triangle, 1);
}

// At equal depth the first triangle met keeps the hit, so a later one must be strictly nearer to
// replace it.
TEST_F(Picking, EqualDepthKeepsTheEarlierHit) {
  auto first = Wedge(), second = Wedge();
  EXPECT_TRUE(Pick(950, 500, {first.get(), second.get()}));
  EXPECT_EQ(mesh, 0);
  EXPECT_EQ(triangle, 0);
}

// A miss writes -1 to mesh and triangle but writes neither edge nor the selected positions.
TEST_F(Picking, MissLeavesMinusOnesAndTheKeptPositions) {
  auto wedge = Wedge();
  seltripos_x = 17;
  seltripos_y = 23;
  EXPECT_FALSE(Pick(100, 100, {wedge.get()}));
  EXPECT_EQ(mesh, -1);
  EXPECT_EQ(triangle, -1);
  EXPECT_EQ(edge, 99);
  EXPECT_EQ(seltripos_x, 17);
  EXPECT_EQ(seltripos_y, 23);
}

// An empty list, an empty mesh and a null entry are all passed over without a hit, and neither
// call writes the view centre.
TEST_F(Picking, NothingToPickDoesNotTouchTheViewCentre) {
  TriangleMesh empty;
  local_obj_centerx = 3.0f;
  EXPECT_FALSE(Pick(950, 500, {}));
  EXPECT_FALSE(Pick(950, 500, {&empty, nullptr}));
  EXPECT_EQ(mesh, -1);
  EXPECT_EQ(triangle, -1);
  EXPECT_EQ(local_obj_centerx, 3.0f);
}

struct EdgeCase {
  int mx, my, edge;
};

class PickedEdge : public Picking, public testing::WithParamInterface<EdgeCase> {};

// Judging by the cursors below, edges are numbered from 1: edge 1 runs from vertex 0 to 1, edge 2
// from 1 to 2, and edge 3 from 2 to 0.
TEST_P(PickedEdge, IsTheEdgeNearestTheCursorWithTiesToTwo) {
  auto wedge = Wedge();
  ASSERT_TRUE(Pick(GetParam().mx, GetParam().my, {wedge.get()}));
  EXPECT_EQ(edge, GetParam().edge);
}

// At the barycentre (950, 500) the left and right edges are both about 63.2 px away and the bottom
// edge 100 px, so the tie between 2 and 3 goes to 2; (950, 598) lies 2 px above the bottom edge.
INSTANTIATE_TEST_SUITE_P(Cursors, PickedEdge,
                         testing::Values(EdgeCase{950, 500, 2}, EdgeCase{950, 598, 1}, EdgeCase{905, 450, 3},
                                         EdgeCase{995, 450, 2}));

// Triangle 1's window centroid is ((1050 + 1150 + 950) / 3, (600 + 300 + 300) / 3) = (1050, 400);
// whether the pick itself hits plays no part here.
TEST_F(Picking, PreviousTriangleCentroidComesFromTheLastMesh) {
  auto strip =
      MakeMesh({{{-100, -100, 0}, {100, -100, 0}, {0, 200, 0}, {200, 200, 0}}, {{0, 1, 2}, {1, 3, 2}}});
  // Triangle 1 lies at (1050, 600), (1150, 300), (950, 300).
  preindex_Triangle = 1;
  Pick(950, 500, {strip.get()});
  EXPECT_EQ(pre_seltirpos_x, 1050);
  EXPECT_EQ(pre_seltirpos_y, 400);
  auto wedge = Wedge();
  pre_seltirpos_x = -5;
  Pick(950, 500, {strip.get(), wedge.get()});
  EXPECT_EQ(pre_seltirpos_x, -5);  // index 1 is no triangle of the last mesh
}

// At zoom 1 a view x shift of 1000 moves both wedges 1000 px to the right, so the barycentre hit
// moves from x 950 to x 1950.
TEST_F(Picking, EveryMeshIsProjectedWithSlotZerosPose) {
  auto a = Wedge(), b = Wedge();
  Trans[1][0] = 500.0f;  // slot 1's own pose plays no part
  Trans[0][0] = 1000.0f;
  EXPECT_FALSE(Pick(950, 500, {a.get(), b.get()}));
  EXPECT_TRUE(Pick(1950, 500, {a.get(), b.get()}));
}

// Reference picker: view coordinates by the orthonormal form
// CameraRotate * (R * diag(s) * (v - p) + t + p - c), exact integer inside
// tests and double barycentric depth.
struct Reference {
  // triangle stays -1 on a miss. ambiguous is set when the cursor lies exactly on an edge of any
  // triangle that contains it, and such cursors are left out of the comparison.
  struct Hit {
    int triangle = -1;
    double depth = 0;
    bool ambiguous = false;
  };

  // Window x and y for each vertex, rounded by truncating value + 0.5, and the view-space depth of
  // each vertex.
  std::vector<int64_t> x, y;
  std::vector<double> z;

  // The constructor reads the globals, so it must run after the pose and camera are set. The
  // projection reduces to x = ScaleObj * X + w - CameraTrans[0] and y = h + CameraTrans[1] -
  // ScaleObj * Y, which is 2X + 940 and 520 - 2Y in the first test.
  explicit Reference(const std::vector<Point3f>& v) {
    const int w = iWidth / 2, h = iHeight / 2;
    const double left = (-w + CameraTrans[0]) / ScaleObj, right = (w + CameraTrans[0]) / ScaleObj;
    const double bottom = (-h + CameraTrans[1]) / ScaleObj, top = (h + CameraTrans[1]) / ScaleObj;
    const float gx = float(iWidth / (right - left)), gy = float(-iHeight / (top - bottom));
    const float cx = float(w - (right + left) * gx / 2), cy = float(h - (top + bottom) * gy / 2);
    for (const Point3f& p : v) {
      // q is the vertex relative to slot 0's pivot; m is q scaled and rotated, plus trans + pivot
      // - centre.
      double q[3] = {p.x - Pivot[0][0], p.y - Pivot[0][1], p.z - Pivot[0][2]};
      double m[3];
      for (int r = 0; r < 3; ++r) {
        m[r] = Trans[0][r] + Pivot[0][r] - Center[0][r];
        for (int c = 0; c < 3; ++c) m[r] += Roate[0][3 * r + c] * Scale[0][c] * q[c];
      }
      // e is m turned by CameraRotate, one row at a time.
      double e[3];
      for (int r = 0; r < 3; ++r)
        e[r] = CameraRotate[3 * r] * m[0] + CameraRotate[3 * r + 1] * m[1] + CameraRotate[3 * r + 2] * m[2];
      x.push_back(int64_t(gx * e[0] + cx + 0.5));
      y.push_back(int64_t(gy * e[1] + cy + 0.5));
      z.push_back(e[2]);
    }
  }

  // e[k] is the signed doubled area of edge k and the cursor. A cursor is inside when all three
  // share the sign of the whole area, zero included, and degenerate triangles are skipped.
  Hit Pick(const std::vector<Index3i>& tris, int64_t mx, int64_t my) const {
    Hit best;
    for (int t = 0; t < int(tris.size()); ++t) {
      const int i[3] = {tris[t].a, tris[t].b, tris[t].c};
      int64_t e[3];
      for (int k = 0; k < 3; ++k) {
        const int p = i[k], q = i[(k + 1) % 3];
        e[k] = (x[q] - x[p]) * (my - y[p]) - (y[q] - y[p]) * (mx - x[p]);
      }
      const int64_t area =
          (x[i[1]] - x[i[0]]) * (y[i[2]] - y[i[0]]) - (y[i[1]] - y[i[0]]) * (x[i[2]] - x[i[0]]);
      if (area == 0) continue;
      const bool inside =
          area > 0 ? (e[0] >= 0 && e[1] >= 0 && e[2] >= 0) : (e[0] <= 0 && e[1] <= 0 && e[2] <= 0);
      if (!inside) continue;
      if (e[0] == 0 || e[1] == 0 || e[2] == 0) best.ambiguous = true;
      // e[2] / area is the weight of vertex 1 and e[0] / area that of vertex 2, so d interpolates
      // depth linearly; larger d is nearer, and the strict > keeps the earlier triangle on a tie,
      // as SelectTriangle does.
      const double u = double(e[2]) / area, v = double(e[0]) / area;
      const double d = z[i[0]] + (z[i[1]] - z[i[0]]) * u + (z[i[2]] - z[i[0]]) * v;
      if (best.triangle < 0 || d > best.depth) {
        best.triangle = t;
        best.depth = d;
      }
    }
    return best;
  }
};

// Seed 7 makes the 300 loose triangles and the 2000 cursors the same on every run; each corner
// lies up to 80 from a random centre, with a quarter of that spread in depth.
TEST_F(Picking, AgreesWithABruteForcePickerUnderAPose) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(-300.0f, 300.0f), depth(-100.0f, 100.0f), size(-80.0f, 80.0f);
  std::vector<Point3f> points;
  std::vector<Index3i> tris;
  for (int t = 0; t < 300; ++t) {
    const float cx = pos(rng), cy = pos(rng), cz = depth(rng);
    for (int k = 0; k < 3; ++k) points.push_back({cx + size(rng), cy + size(rng), cz + size(rng) / 4});
    tris.push_back({3 * t, 3 * t + 1, 3 * t + 2});
  }
  auto soup = MakeMesh({points, tris});
  GetRotMatrix(Roate[0], 1 / std::sqrt(14.0), 2 / std::sqrt(14.0), 3 / std::sqrt(14.0), 30);
  const float scale[3] = {1.5f, 0.8f, 1.2f}, centre[3] = {5, -3, 2}, trans[3] = {-20, 12, 4},
              pivot[3] = {1, 2, 3};
  for (int i = 0; i < 3; ++i) {
    Scale[0][i] = scale[i];
    Center[0][i] = centre[i];
    Trans[0][i] = trans[i];
    Pivot[0][i] = pivot[i];
  }
  GetRotMatrix(CameraRotate, 0, 1, 0, 20);
  ScaleObj = 1.3;
  CameraTrans[0] = 15.0f;
  CameraTrans[1] = -7.0f;
  const Reference reference(points);
  std::uniform_int_distribution<int> cursorX(400, 1500), cursorY(100, 900);
  int compared = 0, hits = 0;
  for (int i = 0; i < 2000; ++i) {
    const int mx = cursorX(rng), my = cursorY(rng);
    const Reference::Hit expected = reference.Pick(tris, mx, my);
    if (expected.ambiguous) continue;
    ++compared;
    const bool hit = Pick(mx, my, {soup.get()});
    ASSERT_EQ(hit, expected.triangle >= 0) << mx << ", " << my;
    if (!hit) continue;
    ++hits;
    if (triangle != expected.triangle) {
      // Only a near tie in depth may go either way.
      const Reference::Hit other = reference.Pick({tris[triangle]}, mx, my);
      EXPECT_NEAR(other.depth, expected.depth, 1e-3) << mx << ", " << my;
    }
  }
  // These floors keep the test from passing when most cursors are skipped as ambiguous or miss
  // everything.
  EXPECT_GT(compared, 1900);
  EXPECT_GT(hits, 500);
}

// Wheel zoom about the picked point.

class WheelZoom : public Picking {
 protected:
  // Scales the grid's vertices by 10, shifts them by -100 in x and y and flattens z to 0. It then
  // installs the grid as the only mesh in slot 0, which SpecificPointScale reads through pObj and
  // MeshNum.
  void SetUp() override {
    Picking::SetUp();
    grid = test_support::MakeMesh(test_support::Grid(20, 20));
    Point3f* v = grid->GetVertexBuffer(nullptr);
    for (int i = 0; i < 21 * 21; ++i) v[i] = {10 * v[i].x - 100, 10 * v[i].y - 100, 0};
    pObj[0] = grid.get();
    MeshNum = 1;
  }

  std::unique_ptr<TriangleMesh> grid;
};

// The expectations read the centre after the call; with the centre at (950, 500) the pan becomes
// (0 - (100 - 950) / 10, 0 + (50 - 500) / 10) = (85, -45).
TEST_F(WheelZoom, WithoutAHitTheViewMovesATenthTowardsTheCursor) {
  const float before = CameraTrans[0], beforeY = CameraTrans[1];
  EXPECT_FALSE(SpecificPointScale(100, 50, 100, 50, 120, false));
  EXPECT_EQ(CameraTrans[0], before - (100 - local_obj_centerx) / 10);
  EXPECT_EQ(CameraTrans[1], beforeY + (50 - local_obj_centery) / 10);
  EXPECT_EQ(ScaleObj, 1.0);
  EXPECT_EQ(SelectTri, -1);
}

TEST_F(WheelZoom, PickedTriangleKeepsItsWindowPositionAcrossTheZoomStep) {
  // Each round starts from the same zoom of 1.7 and the same pan, so both wheel directions are
  // checked from one state.
  for (int wheel : {120, -120}) {
    ScaleObj = 1.7;
    CameraTrans[0] = 12.0f;
    CameraTrans[1] = -8.0f;
    after_seltri_scale = false;
    // The caller's wheel step, then the pan that compensates it.
    ScaleObj = wheel > 0 ? ScaleObj / 0.8 : ScaleObj * 0.8;
    // With a positive wheel the zoom is 1.7 / 0.8 = 2.125, and with a negative one it is 1.7 * 0.8
    // = 1.36; the call must leave this zoom as it is.
    const double zoomed = ScaleObj;
    ASSERT_TRUE(SpecificPointScale(1000, 480, 1000, 480, wheel, false));
    EXPECT_EQ(ScaleObj, zoomed);  // bit for bit
    const int beforeX = pre_seltirpos_x, beforeY = pre_seltirpos_y;
    // Where the triangle lies now, at the new zoom and pan.
    SelectTriangle(0, 0, pObj, 1, &mesh, &triangle, &edge);
    // The pick at (0, 0) is read only for its pre_seltirpos, and the 1 px of slack allows for
    // integer rounding.
    EXPECT_NEAR(pre_seltirpos_x, beforeX, 1) << wheel;
    EXPECT_NEAR(pre_seltirpos_y, beforeY, 1) << wheel;
  }
}

// With the final flag true, the pan moves by the whole offset from the previous position (900,
// 450) to the cursor (960, 500): x drops by 60 and y rises by 50, and the cursor becomes the
// selected position.
TEST_F(WheelZoom, PickZoomBringsThePreviousTriangleUnderTheCursor) {
  pre_seltirpos_x = 900;
  pre_seltirpos_y = 450;
  preindex_Triangle = 0;
  SelectTri = -1;
  const float x0 = CameraTrans[0], y0 = CameraTrans[1];
  EXPECT_TRUE(SpecificPointScale(960, 500, 0, 0, 120, true));
  EXPECT_TRUE(after_seltri_scale);
  EXPECT_EQ(seltripos_x, 960);
  EXPECT_EQ(seltripos_y, 500);
  EXPECT_GE(SelectTri, 0);
  // The pick at the unmoved view computed the previous triangle's position.
  EXPECT_EQ(preindex_Triangle, -1);
  EXPECT_EQ(CameraTrans[0], x0 - (960 - 900));
  EXPECT_EQ(CameraTrans[1], y0 + (500 - 450));
}

}  // namespace
