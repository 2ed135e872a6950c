#pragma once

// The two meshes of the comparison as the application loads and shows them.
#include "tarvel3d/mesh_comparison.h"

// True when the compared and the reference mesh are both loaded and hold the
// same vertices in the same order (coordinates compared as numbers, so -0 and
// 0 agree). Logs the time it took.
bool IsSameCloud(ulvo::MeshComparison* comparison);
