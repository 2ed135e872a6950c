#pragma once

// Scan pipeline ulvo::ScannerProcess.
#include "tarvel3d/export.h"
#include "tarvel3d/types.h"
