// The cross and the selection rectangle over the 3D view, by their pixels.
#include "workspace/view_overlays.h"

#include <GL/gl.h>

#include "mesh_view_fixture.h"

namespace {

using Rgb = std::array<int, 3>;
const Rgb kGrey{128, 128, 128};
const Rgb kBlue{0, 0, 255};

// Each test starts from a view cleared to grey by Draw, so any pixel the overlay leaves alone
// reads kGrey.
class ViewOverlays : public MeshViewTest {
 protected:
  void SetUp() override {
    MeshViewTest::SetUp();
    Draw();  // the grey background
  }
  // The pixel at (x, y) from the bottom left.
  static Rgb At(int x, int y) { return Pixel({x, kHeight - 1 - y}); }
};

TEST_F(ViewOverlays, CrossMarkerSpansItsHalfSizeAndLeavesTheDepthTestOn) {
  // Half-pixel coordinates centre the cross on pixel (100, 80). Its arms reach four pixels out but
  // not eight, and a diagonal pixel stays grey.
  DrawCrossMarker(100.5f, 80.5f, 6, 0, 0, 255);
  EXPECT_EQ(At(100, 80), kBlue);
  EXPECT_EQ(At(104, 80), kBlue);
  EXPECT_EQ(At(96, 80), kBlue);
  EXPECT_EQ(At(100, 84), kBlue);
  EXPECT_EQ(At(100, 76), kBlue);
  EXPECT_EQ(At(108, 80), kGrey);
  EXPECT_EQ(At(103, 83), kGrey);  // nothing between the arms
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  Shot("cross");
}

TEST_F(ViewOverlays, SelectionRectangleOutlinesTheSameBoxWhicheverWayItWasDragged) {
  struct Drag {
    float x1, y1, x2, y2;
  };
  // The same corners, dragged down-right, up-left and along the other diagonal, must outline one
  // box.
  for (const Drag& d : {Drag{50.5f, 40.5f, 150.5f, 120.5f}, Drag{150.5f, 120.5f, 50.5f, 40.5f},
                        Drag{50.5f, 120.5f, 150.5f, 40.5f}}) {
    // Redrawing clears the previous drag's rectangle, so each drag is checked alone.
    Draw();
    DrawSelectionRect(d.x1, d.y1, d.x2, d.y2, 0, 0, 255);
    for (int x : {50, 100, 150}) {
      EXPECT_EQ(At(x, 40), kBlue) << x;
      EXPECT_EQ(At(x, 120), kBlue) << x;
    }
    for (int y : {40, 80, 120}) {
      EXPECT_EQ(At(50, y), kBlue) << y;
      EXPECT_EQ(At(150, y), kBlue) << y;
    }
    // The centre and the pixels just past the right and top edges stay grey: only the outline is
    // drawn.
    EXPECT_EQ(At(100, 80), kGrey);
    EXPECT_EQ(At(151, 80), kGrey);
    EXPECT_EQ(At(100, 121), kGrey);
  }
  Shot("rectangle");
}

}  // namespace
