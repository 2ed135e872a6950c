#pragma once

// C functions over meshes: buffers, component accessors, normals, release.
#include "tarvel3d/export.h"
#include "tarvel3d/types.h"
#include "tarvel3d/triangle_mesh.h"
