#pragma once

// The settings file is replaced the way libtarvel3d's writers replace mesh
// files: ReplaceFileContent (a new file beside it, flushed, then renamed).
#include "tarvel3d/file_replacement.h"
