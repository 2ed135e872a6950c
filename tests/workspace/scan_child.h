#pragma once

// Running workspace scenarios in a child process whose current directory is
// a copy of the run tree and whose virtual QS10 shows a scene.
#include <chrono>
#include <functional>
#include <string>

#include "support/child_process.h"
#include "support/temp_folder.h"
#include "tarvel3d.h"

// A scene file for the virtual QS10 in a temporary folder.
struct ScanScene {
  test_support::TempFolder dir;
  std::string path;
  explicit ScanScene(const std::string& json);
};

// The built-in object turning once in 40 s: the default scene.
constexpr const char* kBuiltInScene = R"({"object": "built-in"})";

// The built-in object turning 1 degree per frame read (a turn in 12 s at
// 30 frames per second): a scan whose tracking a check depends on sees the
// same turns between its frames on a slow or busy machine as on a fast one.
constexpr const char* kBuiltInScenePerRead =
    R"({"object": "built-in", "pace": "per-read", "turn-seconds": 12})";

// Runs body in a child: the current directory is a scratch copy of the run
// tree, the process's cells are set as start-up sets them (work folder,
// camera device "QS10", resolution, size, ScanConfigMap of the resolution),
// boxes are logged on stdout. body's text is the child's result.
ChildOutcome RunScanScenario(const std::string& scenePath, const std::string& resolution,
                             const std::string& size, const std::function<std::string()>& body,
                             std::chrono::milliseconds timeout = std::chrono::seconds(240));

// Waits until condition holds or bound passes; whether it held.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds bound = std::chrono::seconds(60));

// Waits until the scanner thread has completed cycles more cycles (bounded).
bool WaitForCycles(unsigned cycles, std::chrono::milliseconds bound = std::chrono::seconds(120));

// Number of times text occurs in log.
int CountOf(const std::string& log, const std::string& text);

// Smallest box around a mesh's vertices.
struct Box3 {
  Point3f lo{0, 0, 0}, hi{0, 0, 0};
};
Box3 MeshBox(TriangleMesh* mesh);

// The axis-aligned extents of a scan of the built-in object against the
// turntable's ground truth (placed for frame 0 and mirrored in x): x and y
// are seen whole from the front, z only on its near side. Empty when all lie
// within tolerance (mm), else what differs.
std::string CompareWithGroundTruth(TriangleMesh* mesh, float tolerance);
