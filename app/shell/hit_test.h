#pragma once

// Whether the mouse is over a button. Positions are window pixels, origin
// top left, y down (the frame of the mouse messages). Any thread.

#include "gui_page_maps.h"

struct SizeI {
  int width, height;
};

// True when mouse lies on the round button of centre and radius: the circle
// is sampled at the 361 whole degrees 0..360 (each point truncated toward
// zero), and the mouse passes when each of the four closed quadrants around
// it holds a sample. A sample point itself counts as inside.
bool HitTestCircle(Point2i centre, float radius, Point2i mouse);

// True when mouse lies strictly inside the rectangle of size centred on
// centre (edges truncated toward zero); a point on an edge is outside.
bool HitTestRect(Point2i centre, SizeI size, Point2i mouse);
