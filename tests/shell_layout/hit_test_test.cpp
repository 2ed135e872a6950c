#include "hit_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The round button as the layout describes it, with its own cos and sin:
// 361 points at the whole degrees 0..360, truncated toward zero ...
std::vector<Point2i> ReferenceSamples(Point2i c, float radius) {
  std::vector<Point2i> samples;
  for (int k = 0; k <= 360; ++k) {
    const double a = k * 3.141592653589793 / 180;
    samples.push_back(
        {static_cast<int>(c.x + radius * std::cos(a)), static_cast<int>(c.y + radius * std::sin(a))});
  }
  return samples;
}

// ... and the mouse inside when each of the four closed quadrants around it
// holds one of them.
bool ReferenceInside(const std::vector<Point2i>& samples, Point2i m) {
  bool q[4] = {false, false, false, false};
  for (const Point2i p : samples) {
    q[0] = q[0] || (p.x >= m.x && p.y <= m.y);
    q[1] = q[1] || (p.x >= m.x && p.y >= m.y);
    q[2] = q[2] || (p.x <= m.x && p.y >= m.y);
    q[3] = q[3] || (p.x <= m.x && p.y <= m.y);
  }
  return q[0] && q[1] && q[2] && q[3];
}

// Every radius the pages use, around centres on both sides of zero (a window
// narrower than 804 pixels puts the Language button left of the edge), with
// every mouse point of a square reaching two pixels past the circle.
TEST(HitTest, CircleMatchesTheSampledPolygonEverywhere) {
  const float radii[] = {17, 18, 23, 25, 27, 28, 49, 57, 88};
  const Point2i centres[] = {{0, 0}, {120, 35}, {-42, 300}, {5, -7}, {-300, -120}, {959, 781}};
  int inside = 0, checked = 0;
  for (const float radius : radii) {
    for (const Point2i c : centres) {
      const std::vector<Point2i> samples = ReferenceSamples(c, radius);
      const int reach = static_cast<int>(radius) + 3;
      for (int y = c.y - reach; y <= c.y + reach; ++y) {
        for (int x = c.x - reach; x <= c.x + reach; ++x) {
          const bool expected = ReferenceInside(samples, {x, y});
          ASSERT_EQ(HitTestCircle(c, radius, {x, y}), expected)
              << "r " << radius << " centre (" << c.x << ", " << c.y << ") mouse (" << x << ", " << y << ")";
          inside += expected;
          ++checked;
        }
      }
    }
  }
  // The polygon covers about pi r^2 of each square.
  EXPECT_GT(inside, checked / 2);
}

TEST(HitTest, CircleBoundaryAtZeroDegrees) {
  struct Case {
    Point2i centre;
    float radius;
    Point2i mouse;
    bool inside;
  };
  const Case cases[] = {
      {{500, 400}, 57, {557, 400}, true},   // on the sample at 0 degrees
      {{500, 400}, 57, {558, 400}, false},  // one pixel further out
      {{500, 400}, 57, {443, 400}, true},   // 180 degrees
      {{500, 400}, 57, {500, 343}, true},   // 270 degrees
      {{500, 400}, 57, {500, 342}, false},
      {{-10, -10}, 17, {7, -10}, true},  // negative centre: truncation toward zero
      {{-10, -10}, 17, {-10, -10}, true},
      {{-10, -10}, 17, {8, -10}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HitTestCircle(c.centre, c.radius, c.mouse), c.inside)
        << c.mouse.x << ", " << c.mouse.y << " around " << c.centre.x << ", " << c.centre.y;
}

TEST(HitTest, RectangleIsOpenAtItsEdges) {
  // 106 x 51 at (500, 400): x from 447 to 553, y from 374 to 425 exclusive,
  // so the rows 375 to 424 are inside.
  const Point2i centre{500, 400};
  const SizeI size{106, 51};
  for (int y = 370; y <= 430; ++y) EXPECT_EQ(HitTestRect(centre, size, {500, y}), y >= 375 && y <= 424) << y;
  for (int x = 440; x <= 560; ++x) EXPECT_EQ(HitTestRect(centre, size, {x, 400}), x >= 448 && x <= 552) << x;
  // A negative centre: the edges truncate toward zero, (int)(-10 - 15) = -25
  // and (int)(-10 + 15) = 5.
  EXPECT_FALSE(HitTestRect({-10, 0}, {30, 30}, {-25, 0}));
  EXPECT_TRUE(HitTestRect({-10, 0}, {30, 30}, {-24, 0}));
  EXPECT_TRUE(HitTestRect({-10, 0}, {30, 30}, {4, 0}));
  EXPECT_FALSE(HitTestRect({-10, 0}, {30, 30}, {5, 0}));
  // An odd size: (int)(-3 - 2.5) = -5, (int)(-3 + 2.5) = 0.
  EXPECT_TRUE(HitTestRect({-3, 0}, {5, 5}, {-4, 0}));
  EXPECT_FALSE(HitTestRect({-3, 0}, {5, 5}, {-5, 0}));
  EXPECT_FALSE(HitTestRect({-3, 0}, {5, 5}, {0, 0}));
}

}  // namespace
