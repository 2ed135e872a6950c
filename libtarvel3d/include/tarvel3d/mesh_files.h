#pragma once

// Mesh files: ImportFile, ExportFile and the format codes.
#include "tarvel3d/export.h"
#include "tarvel3d/types.h"
#include "tarvel3d/triangle_mesh.h"
