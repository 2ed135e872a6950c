// The split tool's rectangle: the grid of brush circles, once per vertex.
#include "workspace/brush_selection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "shell/mesh_slots.h"
#include "support/mesh_builder.h"
#include "support/mesh_shapes.h"
#include "support/workspace_state_guard.h"
#include "tarvel3d.h"
#include "view_states.h"
#include "workspace/render_buffer.h"

namespace {

using test_support::MeshData;

// A 60 x 40 grid of 5 mm squares over the middle of every view, in slot 0,
// and a smaller tilted grid in slot 1.
class SplitRectangle : public WorkspaceStateTest {
 protected:
  void SetUp() override {
    MeshData a = test_support::Grid(60, 40);
    // Spreads the unit grid to 5 mm squares and lifts z by 0.1 per column; grid point (10, 4)
    // lands at (-100, -80, 1).
    for (Point3f& v : a.vertices) v = {v.x * 5 - 150, v.y * 5 - 100, 0.1f * v.x};
    MeshData b = test_support::Grid(20, 20);
    // The second grid gets 3 mm squares, starts 8 above the first and rises 0.5 per row; grid
    // point (2, 3) lands at (-24, -11, 9.5).
    for (Point3f& v : b.vertices) v = {v.x * 3 - 30, v.y * 3 - 20, 8 + 0.5f * v.y};
    data_ = {a, b};
    for (int k = 0; k < 2; ++k) {
      pObj[k] = test_support::MakeMesh(data_[k]).release();
      // Each slot needs a render buffer, because the selection is written into
      // renderBuffers[k].selected.
      BuildRenderBuffer(pObj[k], &renderBuffers[k]);
    }
    // MeshNum of 2 makes the brush calls visit both slots.
    MeshNum = 2;
  }
  void TearDown() override {
    for (int k = 0; k < 2; ++k) {
      ReleaseSlotMesh(k);
      FreeRenderBuffer(&renderBuffers[k]);
    }
  }
  static void ClearSelection() {
    // Zeroes the per-triangle flags of both slots so each run starts with nothing selected.
    for (int k = 0; k < 2; ++k) std::fill_n(renderBuffers[k].selected, renderBuffers[k].triangleCount, 0);
  }
  static std::vector<unsigned char> Selection() {
    // Slot 0's flags come first and slot 1's after them, so one vector comparison checks both
    // meshes in a fixed order.
    std::vector<unsigned char> all;
    for (int k = 0; k < 2; ++k)
      all.insert(all.end(), renderBuffers[k].selected,
                 renderBuffers[k].selected + renderBuffers[k].triangleCount);
    return all;
  }
  // The rectangle as a brush call per grid point.
  static void GridOfBrushCalls(PixelPoint p1, PixelPoint p2) {
    // Grid points start 10 px in from the smaller corner and step 15 px while strictly below the
    // larger one; for x from 20 to 190 that gives 30, 45, ..., 180, eleven columns, each with a
    // brush of radius 10.
    for (int gx = std::min(p1.x, p2.x) + 10; gx < std::max(p1.x, p2.x); gx += 15)
      for (int gy = std::min(p1.y, p2.y) + 10; gy < std::max(p1.y, p2.y); gy += 15)
        BrushSelect(gx, gy, 10, pObj, renderBuffers, MeshNum, &SelectNode, &SelectTri, true, 1);
  }
  std::vector<MeshData> data_;
};

struct Rect {
  PixelPoint a, b;
};

TEST_F(SplitRectangle, EqualsABrushCallPerGridPointInEveryDirectionAndViewState) {
  for (const auto& c : test_support::ViewCases()) {
    test_support::ApplyViewCase(c);
    std::ptrdiff_t selectedInCase = 0;
    for (const Rect& r : {Rect{{20, 30}, {190, 140}}, Rect{{5, 5}, {c.width - 3, c.height - 2}},
                          Rect{{100, 90}, {131, 101}}}) {
      ClearSelection();
      // -9 is a sentinel, so the later checks can tell whether any call wrote the selected node or
      // triangle.
      SelectNode = SelectTri = -9;
      GridOfBrushCalls(r.a, r.b);
      const std::vector<unsigned char> want = Selection();
      const int wantNode = SelectNode, wantTriangle = SelectTri;
      // Counts selected triangles across all rectangles, so a view case in which nothing was ever
      // selected cannot pass unnoticed.
      selectedInCase += std::count(want.begin(), want.end(), 1);
      // From each corner: right-down, left-up, and the two crossings.
      for (const Rect& drag :
           {r, Rect{r.b, r.a}, Rect{{r.a.x, r.b.y}, {r.b.x, r.a.y}}, Rect{{r.b.x, r.a.y}, {r.a.x, r.b.y}}}) {
        ClearSelection();
        SelectNode = SelectTri = -9;
        SelectTrianglesInRect(drag.a, drag.b);
        EXPECT_EQ(Selection(), want) << c.name;
        EXPECT_EQ(SelectNode, wantNode);
        EXPECT_EQ(SelectTri, wantTriangle);
      }
    }
    EXPECT_GT(selectedInCase, 0) << c.name;
  }
}

TEST_F(SplitRectangle, EqualsTheUnionOfTheGridDiscsByTheViewFormulas) {
  test_support::ApplyViewCase(test_support::ViewCases()[0]);
  // The grid of this rectangle runs x = 50, 65, ..., 245 and y = 45, 60, ..., 195, the ranges the
  // loop below repeats.
  const Rect r{{40, 35}, {260, 200}};
  SelectTrianglesInRect(r.a, r.b);
  std::size_t mismatches = 0;
  std::size_t selected = 0;
  for (int k = 0; k < 2; ++k) {
    std::vector<unsigned char> want(data_[k].triangles.size(), 0);
    for (std::size_t t = 0; t < data_[k].triangles.size(); ++t) {
      const Index3i& f = data_[k].triangles[t];
      for (int v : {f.a, f.b, f.c}) {
        const auto p = test_support::BruteForceProjection(data_[k].vertices[v]);
        // The projection is cut to whole pixels before the distance test.
        const double px = std::trunc(p.x), py = std::trunc(p.y);
        for (int gx = 50; gx < 260; gx += 15)
          for (int gy = 45; gy < 200; gy += 15)
            if (std::hypot(gx - px, gy - py) <= 10) want[t] = 1;
      }
      mismatches += want[t] != renderBuffers[k].selected[t];
      selected += want[t];
    }
  }
  EXPECT_GT(selected, 500u);
  // Up to one mismatch in 200 selected triangles is allowed.
  EXPECT_LE(mismatches, selected / 200);  // float scales may move a boundary vertex by a pixel
}

TEST_F(SplitRectangle, ZeroWidthOrHeightSelectsNothing) {
  test_support::ApplyViewCase(test_support::ViewCases()[0]);
  SelectNode = SelectTri = -9;
  for (const Rect& r :
       {Rect{{100, 50}, {100, 250}}, Rect{{30, 120}, {300, 120}}, Rect{{100, 100}, {105, 300}}}) {
    SelectTrianglesInRect(r.a, r.b);
  }
  const std::vector<unsigned char> all = Selection();
  EXPECT_EQ(std::count(all.begin(), all.end(), 1), 0);
  // With no brush call at all, SelectNode keeps its sentinel.
  EXPECT_EQ(SelectNode, -9);
}

}  // namespace
