#pragma once

// Fusion engine MergerMT: sparse grain TSDF volume, worker pool, ICP tracking, preview, extraction.
#include "tarvel3d/export.h"
#include "tarvel3d/types.h"
