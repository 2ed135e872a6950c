#pragma once

// Scanner presets and the configuration functions by index.
#include "tarvel3d/export.h"
#include "tarvel3d/types.h"
