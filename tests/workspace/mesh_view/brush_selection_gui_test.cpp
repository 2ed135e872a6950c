// The brush on the drawn view: hidden vertices by the depth buffer, the
// window's edge.
#include <gtest/gtest.h>

#include <set>

#include "mesh_view_fixture.h"
#include "shell/input_state.h"
#include "support/mesh_shapes.h"
#include "tarvel3d.h"
#include "workspace/brush_selection.h"
#include "workspace/render_buffer.h"
#include "workspace/view_depth.h"

namespace {

using test_support::MeshData;

// A square grid of n x n squares of side 5 about (cx, cy) at height z.
MeshData Plane(int n, float cx, float cy, float z) {
  MeshData m = test_support::Grid(n, n);
  for (Point3f& v : m.vertices) v = {cx + 5 * v.x - 2.5f * n, cy + 5 * v.y - 2.5f * n, z};
  return m;
}

class BrushSelection : public MeshViewTest {
 protected:
  // Triangles of slot k that use a vertex satisfying keep.
  template <typename Keep>
  static std::set<int> TrianglesAround(int k, Keep keep) {
    std::set<int> triangles;
    const MeshData m = test_support::Contents(pObj[k]);
    const WindowProjection projection;
    for (std::size_t t = 0; t < m.triangles.size(); ++t) {
      const Index3i& f = m.triangles[t];
      for (int v : {f.a, f.b, f.c})
        if (keep(projection.Project(m.vertices[v]))) triangles.insert(static_cast<int>(t));
    }
    return triangles;
  }
  static std::set<int> Selected(int k) {
    std::set<int> triangles;
    for (int t = 0; t < renderBuffers[k].triangleCount; ++t)
      if (renderBuffers[k].selected[t] != 0) triangles.insert(t);
    return triangles;
  }
  static void ClearSelections() {
    for (int k = 0; k < 2; ++k) std::fill_n(renderBuffers[k].selected, renderBuffers[k].triangleCount, 0);
  }
};

TEST_F(BrushSelection, PressSelectsOnlyTheFrontPlaneUnlessThroughAll) {
  Editor.CheckColor = false;  // white planes on the grey background
  // 30 mm apart: the hidden tolerance is 0.001 of the 10 m depth range.
  Load(0, Plane(20, 0, 0, 30));       // front: larger depth is nearer the viewer
  Load(1, Plane(30, 2.5f, 2.5f, 0));  // behind it, vertices between the front's
  const int x = kWidth / 2, y = kHeight / 2;
  auto inBrush = [&](ScreenPoint p) { return std::hypot(p.x - x, p.y - y) <= 20; };
  int node = 0, triangle = 0;
  Draw();
  ASSERT_TRUE(BrushSelect(x, y, 20, pObj, renderBuffers, MeshNum, &node, &triangle, false, 1));
  EXPECT_EQ(node, -1);
  EXPECT_GE(triangle, 0);
  EXPECT_EQ(Selected(0), TrianglesAround(0, inBrush));
  EXPECT_TRUE(Selected(1).empty());
  Draw();
  Shot("front_only");

  ClearSelections();
  Draw();
  ASSERT_TRUE(BrushSelect(x, y, 20, pObj, renderBuffers, MeshNum, &node, &triangle, true, 1));
  EXPECT_EQ(Selected(0), TrianglesAround(0, inBrush));
  EXPECT_EQ(Selected(1), TrianglesAround(1, inBrush));
  EXPECT_FALSE(Selected(1).empty());

  // A value of 0 unselects.
  BrushSelect(x, y, 20, pObj, renderBuffers, MeshNum, &node, &triangle, true, 0);
  EXPECT_TRUE(Selected(0).empty());
}

TEST_F(BrushSelection, WithTheBrushToolTheDepthsOfTheDrawnViewSurviveTheSwap) {
  Load(0, Plane(20, 0, 0, 30));
  Load(1, Plane(30, 2.5f, 2.5f, 0));
  const int x = kWidth / 2, y = kHeight / 2;
  auto inBrush = [&](ScreenPoint p) { return std::hypot(p.x - x, p.y - y) <= 20; };
  const int mode = editMode;
  int node, triangle;
  for (bool brushTool : {true, false}) {
    editMode = brushTool ? kSmoothBrushMode : 16;
    ClearSelections();
    Draw();
    // What a swap may leave: a depth buffer that no longer holds the view.
    glClearDepth(0.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    BrushSelect(x, y, 20, pObj, renderBuffers, MeshNum, &node, &triangle, false, 1);
    if (brushTool) {
      EXPECT_EQ(Selected(0), TrianglesAround(0, inBrush));
      EXPECT_TRUE(Selected(1).empty());
    } else {
      EXPECT_TRUE(Selected(0).empty());  // the live buffer says everything is hidden
    }
  }
  editMode = mode;
}

TEST_F(BrushSelection, VerticesOutsideTheWindowCountAsHidden) {
  Load(0, Plane(60, 0, 0, 0));  // 300 mm: beyond every edge of the view
  auto inWindow = [](ScreenPoint p) { return p.x >= 0 && p.x < kWidth && p.y >= 0 && p.y < kHeight; };
  struct Press {
    int x, y;
  };
  for (const Press& press :
       {Press{1, kHeight / 2}, Press{kWidth - 2, 3}, Press{kWidth / 2, kHeight - 1}, Press{-5, -5}}) {
    auto inBrush = [&](ScreenPoint p) { return std::hypot(p.x - press.x, p.y - press.y) <= 20; };
    ClearSelections();
    Draw();
    int node, triangle;
    BrushSelect(press.x, press.y, 20, pObj, renderBuffers, MeshNum, &node, &triangle, false, 1);
    EXPECT_EQ(Selected(0), TrianglesAround(0, [&](ScreenPoint p) { return inBrush(p) && inWindow(p); }))
        << press.x << "," << press.y;
    ClearSelections();
    BrushSelect(press.x, press.y, 20, pObj, renderBuffers, MeshNum, &node, &triangle, true, 1);
    EXPECT_EQ(Selected(0), TrianglesAround(0, inBrush));
  }
}

TEST_F(BrushSelection, NoVerticesGiveMinusOnes) {
  int node = 5, triangle = 5;
  EXPECT_FALSE(BrushSelect(10, 10, 20, pObj, renderBuffers, kMeshSlots, &node, &triangle, false, 1));
  EXPECT_EQ(node, -1);
  EXPECT_EQ(triangle, -1);
}

}  // namespace
