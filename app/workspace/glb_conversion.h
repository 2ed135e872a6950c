#pragma once

// Saving a mesh as GLB through the converter main.py of the work folder: the
// mesh goes out as test.ply, `python3 main.py` turns it into test.glb within
// a time limit, and test.glb replaces the destination.
#include <chrono>
#include <string>

#include "tarvel3d.h"

// How long the converter may run before it is stopped and the save fails.
constexpr std::chrono::minutes kConverterTimeLimit{5};

// Writes mesh as GLB to destination through the converter in workFolder,
// replacing an existing destination. Blocks the calling thread, any one, for
// as long as the converter runs and touches no window or cursor. True when
// the file is in place; otherwise false and why holds one sentence for the
// user. test.ply and test.glb never stay behind in workFolder.
bool ConvertToGlb(TriangleMesh* mesh, const std::string& workFolder, const std::string& destination,
                  std::string& why);
