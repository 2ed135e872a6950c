#pragma once

// Depth-map filter and colouring ulvo::DepthmapProcess.
#include "tarvel3d/export.h"
#include "tarvel3d/types.h"
