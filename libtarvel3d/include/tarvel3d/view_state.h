#pragma once

// Process-wide view state, rotations, transforms and picking.
#include "tarvel3d/export.h"
#include "tarvel3d/types.h"
#include "tarvel3d/triangle_mesh.h"
