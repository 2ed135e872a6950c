#pragma once

// Reconstruction: scanner presets, scan pipeline, depth-map filter, fusion engine.
#include "tarvel3d/depthmap_process.h"
#include "tarvel3d/merger_mt.h"
#include "tarvel3d/scanner_config.h"
#include "tarvel3d/scanner_process.h"
