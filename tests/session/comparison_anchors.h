#pragma once

// Anchor points of the comparison, picked where a person would pick them:
// three places around the top of the ball, on the scan and at the same
// places of the truth; and where the edit page shows a model point.
#include <QRect>
#include <vector>

#include "scene_mesh.h"
#include "support/program_driver.h"

namespace session {

struct AnchorPair {
  Point3f reference;  // on the truth
  Point3f compared;   // the same place on the scan
};

// Three places on the truth's ball, apart from each other and from the
// handle, and the same places on a scan that turnDegrees turns onto the
// truth (see FindTurnOntoTruth). Only x and z are chosen: the view looks
// down y, and a pick takes the surface nearest the viewer.
std::vector<AnchorPair> BallAnchors(const turntable::SceneMesh& truth, double turnDegrees);

// The centre of the vertices' bounding box.
Point3f BoxCentre(const std::vector<Point3f>& vertices);

// The edit page's view of meshes right after they were handed to it, and
// after zooming: the front view, which looks down the scan's y axis (window
// x along z, window y up along x), the box centre of slot 0's mesh at the
// window's centre (W x H) moved by offset.
struct FrontView {
  Point3f slot0Centre;
  int W = 0, H = 0;
  float pixelsPerMm = 0.8f;  // a new mesh's zoom
  QPoint offset;

  // Where the view shows model point p.
  WindowPoint Place(const Point3f& p) const;
  // The window rectangle the vertices fill.
  QRect Bounds(const std::vector<Point3f>& vertices) const;
};

}  // namespace session
