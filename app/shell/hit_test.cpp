#include "hit_test.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kSamples = 361;  // whole degrees 0..360
constexpr double kPi = 3.141592653589793;

// cos and sin of every sample angle, computed once: a round of the layout
// thread tests about twenty circles, and the products r * cos(a) stay the
// same doubles as with a call per sample.
struct UnitCircle {
  std::array<double, kSamples> cos, sin;
  UnitCircle() {
    for (int k = 0; k < kSamples; ++k) {
      const double a = k * kPi / 180;
      cos[k] = std::cos(a);
      sin[k] = std::sin(a);
    }
  }
};

const UnitCircle& Unit() {
  static const UnitCircle unit;
  return unit;
}

}  // namespace

bool HitTestCircle(Point2i centre, float radius, Point2i mouse) {
  const double r = radius;
  // Every sample lies less than r + 1 from the centre in x and y (truncation
  // moves a value by less than one), so a mouse that far away has an empty
  // quadrant: the answer without sampling.
  if (std::abs(static_cast<double>(mouse.x) - centre.x) >= r + 1 ||
      std::abs(static_cast<double>(mouse.y) - centre.y) >= r + 1)
    return false;
  const UnitCircle& unit = Unit();
  bool upperRight = false, lowerRight = false, lowerLeft = false, upperLeft = false;
  for (int k = 0; k < kSamples; ++k) {
    const int x = static_cast<int>(centre.x + r * unit.cos[k]);
    const int y = static_cast<int>(centre.y + r * unit.sin[k]);
    upperRight = upperRight || (x >= mouse.x && y <= mouse.y);
    lowerRight = lowerRight || (x >= mouse.x && y >= mouse.y);
    lowerLeft = lowerLeft || (x <= mouse.x && y >= mouse.y);
    upperLeft = upperLeft || (x <= mouse.x && y <= mouse.y);
    if (upperRight && lowerRight && lowerLeft && upperLeft) return true;
  }
  return false;
}

bool HitTestRect(Point2i centre, SizeI size, Point2i mouse) {
  const int left = static_cast<int>(centre.x - 0.5 * size.width);
  const int right = static_cast<int>(centre.x + 0.5 * size.width);
  const int low = static_cast<int>(centre.y - 0.5 * size.height);
  const int high = static_cast<int>(centre.y + 0.5 * size.height);
  return left < mouse.x && mouse.x < right && low < mouse.y && mouse.y < high;
}
