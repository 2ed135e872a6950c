#pragma once

// Mesh edits: abnormal triangles, rebuild, hole filling, smoothing.
#include "tarvel3d/export.h"
#include "tarvel3d/types.h"
#include "tarvel3d/triangle_mesh.h"
