#pragma once

// Saving a mesh as GLB through the converter main.py of the work folder: in
// a fresh folder of its own the mesh goes out as test.ply, `python3
// <work folder>/main.py` run there turns it into test.glb within a time
// limit, and test.glb replaces the destination.
#include <chrono>
#include <string>

#include "tarvel3d.h"

// How long the converter may run before it is stopped and the save fails.
constexpr std::chrono::minutes kConverterTimeLimit{5};

// Writes mesh as GLB to destination through the converter in workFolder,
// replacing an existing destination. Blocks the calling thread, any one, for
// as long as the converter runs and touches no window or cursor. True when
// destination holds the whole converted file; otherwise false and why holds
// one sentence for the user. Nothing in workFolder is created, replaced or
// removed; the converter's folder goes with all it holds.
bool ConvertToGlb(TriangleMesh* mesh, const std::string& workFolder, const std::string& destination,
                  std::string& why);
