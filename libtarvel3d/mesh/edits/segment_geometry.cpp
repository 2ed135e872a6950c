/*
 * Computes closest-point parameters of two segments' lines by solving the two-by-two normal
 * equations, then measures the squared gap between the points those parameters give; degenerate
 * inputs fall back to projecting a point on a line.
 */
#include "mesh/edits/segment_geometry.h"

namespace {

Point3f Sub(const Point3f& p, const Point3f& q) { return {p.x - q.x, p.y - q.y, p.z - q.z}; }

float Dot(const Point3f& p, const Point3f& q) { return p.x * q.x + p.y * q.y + p.z * q.z; }

}  // namespace

void ProjectPointOnSegment(const Point3f& p, const LineSegment& segment, float* s) {
  const Point3f d = Sub(segment.end, segment.start);
  const float c = Dot(d, d);
  *s = c == 0.0f ? 0.0f : Dot(Sub(p, segment.start), d) / c;
}

void ClosestPointsOnSegments(const LineSegment& a, const LineSegment& b, float* s, float* t, float* d2) {
  const Point3f d1 = Sub(a.end, a.start);
  const Point3f db = Sub(b.end, b.start);
  const Point3f w = Sub(b.start, a.start);
  const float aa = Dot(d1, d1);
  const float e = Dot(db, db);
  const float bb = Dot(d1, db);
  const float r = Dot(w, d1);
  const float q = Dot(w, db);
  // Zero when the directions are parallel or either segment has zero length; a zero-length a gives
  // aa = 0 and bb = 0, so the product vanishes.
  const float denominator = aa * e - bb * bb;
  if (denominator != 0.0f) {
    *s = (r * e - q * bb) / denominator;
    *t = (r * bb - aa * q) / denominator;
  } else if (aa != 0.0f && e != 0.0f) {
    // Parallel lines: any pair of points is as close as the start points.
    *s = 0.0f;
    *t = 0.0f;
    *d2 = Dot(w, w);
    return;
  } else if (aa != 0.0f) {
    *t = 0.0f;
    ProjectPointOnSegment(b.start, a, s);
  } else {
    *s = 0.0f;
    ProjectPointOnSegment(a.start, b, t);
  }
  // Parameters are unclamped, so these points may lie beyond the segments' ends.
  const Point3f onB = {b.start.x + *t * db.x, b.start.y + *t * db.y, b.start.z + *t * db.z};
  const Point3f onA = {a.start.x + *s * d1.x, a.start.y + *s * d1.y, a.start.z + *s * d1.z};
  const Point3f gap = Sub(onB, onA);
  *d2 = Dot(gap, gap);
}
