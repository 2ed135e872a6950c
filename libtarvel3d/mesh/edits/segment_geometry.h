#pragma once

// Closest points of line segments, for the self-intersection tests of hole
// filling. Internal to the library.
#include "tarvel3d/types.h"

struct LineSegment {
  Point3f start;
  Point3f end;
};

// Parameters s (on a) and t (on b) of the closest points of the two
// segments' lines, unclamped, and their squared distance d2.
void ClosestPointsOnSegments(const LineSegment& a, const LineSegment& b, float* s, float* t, float* d2);

// Parameter of the projection of p on the segment's line (0 for a segment
// of zero length).
void ProjectPointOnSegment(const Point3f& p, const LineSegment& segment, float* s);
