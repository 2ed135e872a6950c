#pragma once

// The public interface of libtarvel3d: mesh model, edits and files,
// reconstruction, mesh comparison and the process-wide view state.
#include "tarvel3d/export.h"
#include "tarvel3d/file_replacement.h"
#include "tarvel3d/mesh_api.h"
#include "tarvel3d/mesh_comparison.h"
#include "tarvel3d/mesh_edits.h"
#include "tarvel3d/mesh_files.h"
#include "tarvel3d/message_box.h"
#include "tarvel3d/reconstruction.h"
#include "tarvel3d/triangle_mesh.h"
#include "tarvel3d/types.h"
#include "tarvel3d/view_state.h"
