#pragma once

#include <cstdint>

// Element records exchanged as whole arrays between the library, files and
// the display; their layouts are fixed.

struct Point3f {
  float x, y, z;
};

struct Point2f {
  float u, v;
};

// One triangle: corners a, b, c; face normal (P[b] - P[a]) x (P[c] - P[a]).
struct Index3i {
  int32_t a, b, c;
};

// One vertex colour, stored blue, green, red.
struct ColorRGB {
  uint8_t b, g, r;
};

static_assert(sizeof(Point3f) == 12, "Point3f layout");
static_assert(sizeof(Point2f) == 8, "Point2f layout");
static_assert(sizeof(Index3i) == 12, "Index3i layout");
static_assert(sizeof(ColorRGB) == 3, "ColorRGB layout");
