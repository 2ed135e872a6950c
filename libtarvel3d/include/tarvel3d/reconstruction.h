#pragma once

// Reconstruction: scanner presets, scan pipeline, depth-map filter, fusion engine.
#include "tarvel3d/export.h"
#include "tarvel3d/types.h"
#include "tarvel3d/triangle_mesh.h"
