// The measure tool's label: its value at the view's scale, its text and its
// place beside the line.
#include "workspace/measure_tool.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "support/view_state_guard.h"
#include "tarvel3d.h"
#include "view_states.h"
#include "workspace/view_projection.h"

namespace {

TEST(MeasureTool, LabelValueAndPlaceFollowTheLine) {
  ViewStateGuard guard;
  iWidth = 1900;
  iHeight = 1000;
  struct Case {
    float x1, y1, x2, y2;
    double zoom;
    float value, x, y;
  };
  const Case cases[] = {
      {100, 100, 200, 100, 0.8, 125.0f, 150, 90},   // rightwards, level: y - 10
      {200, 100, 100, 100, 0.8, 125.0f, 150, 110},  // leftwards, level: y + 10
      {100, 100, 160, 180, 0.8, 125.0f, 130, 130},  // right and down: y - 10
      {160, 180, 100, 100, 0.8, 125.0f, 130, 130},  // left and up: y - 10
      {100, 180, 160, 100, 0.8, 125.0f, 130, 150},  // right and up: y + 10
      {160, 100, 100, 180, 0.8, 125.0f, 130, 150},  // left and down: y + 10
      {50, 20, 50, 120, 2.0, 50.0f, 50, 70},        // vertical: no offset
      {50, 20, 50, 120, 0.0, 100.0f, 50, 70},       // zoom 0: one unit per pixel
      {-30, -40, 30, 40, 1.0, 100.0f, 30, 30},      // halves of absolute values
      {70, 70, 70, 70, 0.8, 0.0f, 70, 70},          // zero length
  };
  for (const Case& c : cases) {
    const MeasureLabel label = PlaceMeasureLabel(c.x1, c.y1, c.x2, c.y2, c.zoom);
    EXPECT_NEAR(label.millimetres, c.value, 1e-3) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    EXPECT_EQ(label.position[0], c.x);
    EXPECT_EQ(label.position[1], c.y) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    EXPECT_EQ(label.position[2], 0);
  }
}

TEST(MeasureTool, TextHasOneDecimalAndAPointInEveryLocale) {
  EXPECT_EQ(MeasureLabelText(125.0), "125.0 mm");
  EXPECT_EQ(MeasureLabelText(0.04), "0.0 mm");
  EXPECT_EQ(MeasureLabelText(99.96), "100.0 mm");
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr ||
      std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr) {
    EXPECT_EQ(MeasureLabelText(12.25), "12.2 mm");
  }
  std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(MeasureTool, DragOverAHundredMillimetreEdgeReadsItsLength) {
  ViewStateGuard guard;
  for (const auto& c : test_support::ViewCases()) {
    test_support::ApplyViewCase(c);
    // Only plain views: the label measures in the window's plane.
    if (c.camera[0] != 1 || c.slotRotation[0] != 1 || c.slotScale[0] != 1) continue;
    const WindowProjection projection;
    const ScreenPoint a = projection.Project({-20, 10, 0});
    const ScreenPoint b = projection.Project({80, 10, 0});
    const MeasureLabel label = PlaceMeasureLabel(a.x, a.y, b.x, b.y, ScaleObj);
    // Within the one pixel each end may round to.
    EXPECT_NEAR(label.millimetres, 100.0, ViewUnitsPerPixel(ScaleObj) * 1.01) << c.name;
  }
}

}  // namespace
