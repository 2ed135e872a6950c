#pragma once

// The reference of the session's comparison: the built-in object where a
// scan's world holds it (placed for the turntable's first frame and mirrored
// in x like the scan, as scan_bench --truth-out writes it), and how a scan
// of it lies against it: turned about the turntable's axis by the angle the
// table had when the scan began.
#include <string>
#include <vector>

#include "scene_mesh.h"
#include "table_turn.h"

namespace session {

// The built-in object in the scan's world.
turntable::SceneMesh ScanWorldTruth();
// Writes ScanWorldTruth() as PLY; false when the file cannot be written.
bool WriteScanWorldTruth(const std::string& path);

// p turned by degrees about the turntable's axis (vertical, through the
// axis point of the scan's world).
Point3f TurnedAboutAxis(const Point3f& p, double degrees);

// The turn about the axis that lays the scan's vertices best onto the truth.
turntable::TableTurn FindTurnOntoTruth(const std::vector<Point3f>& scan, const turntable::SceneMesh& truth);

}  // namespace session
