// Test objects besides the built-in one, made of simple
// closed solids (boxes, tubes, capsules, a lumpy ellipsoid), 100 mm across,
// centred on the origin with y up. They stand for kinds of object a user
// scans that the built-in object does not show: thin parts seen end-on,
// thin limbs, and a compact organic shape.
#pragma once

#include <string>

#include "scene_mesh.h"

namespace turntable {

// A flat mechanical part in the x-y plane, 100 x 100 mm and 10 mm thick at
// its hub: a bored hub, four 6 mm arms of 4 mm thickness, bored rings at the
// ends of three arms and a foot on the fourth. Seen end-on after a quarter
// turn it covers a strip of a few millimetres.
SceneMesh MechanicalPart();

// A standing figure 100 mm tall with a head, a torso and limbs 5 to 7 mm
// thick.
SceneMesh ThinFigure();

// A lumpy ellipsoid about 100 x 75 x 65 mm.
SceneMesh LumpyEllipsoid();

// The object of the given name ("part", "figure", "lump"); false for another
// name.
bool GeneratedObject(const std::string& name, SceneMesh* out);

}  // namespace turntable
