// Where a scan of the turntable lies against the ground truth: its scan
// starts wherever the table stands, so its world is the truth's turned about
// the table's vertical axis by an angle the scan does not know.
#pragma once

#include <cstddef>
#include <vector>

#include "scene_mesh.h"

namespace turntable {

// p turned by degrees about the vertical axis through axis.
Point3f TurnedAboutAxis(const Point3f& p, const Point3f& axis, double degrees);

struct TableTurn {
  double degrees = 0;       // turns the scan onto the truth
  double meanDistance = 0;  // of the turned sample to the truth, mm
};

// The turn that brings a sample of about samples vertices of scan nearest to
// truth (distances searched in cells of cellMm out to farMm, farther counts
// as farMm): every whole degree, then tenths and hundredths around the best.
TableTurn FindTableTurn(const SceneMesh& truth, const std::vector<Point3f>& scan, const Point3f& axis,
                        std::size_t samples, float cellMm, float farMm);

}  // namespace turntable
