/*
 * Sets up and watches workspace scan scenarios that run in a child process. RunScanScenario gives
 * RunInChild a wrapper that copies the run tree's configuration into a temporary folder, moves
 * into it, points the virtual QS10 at a scene, and sets the start-up cells before calling body,
 * whose string becomes the child's result. WaitFor polls a condition every millisecond until a
 * deadline, and WaitForCycles applies it to the scanner's cycle counter. MeshBox and
 * CompareWithGroundTruth check a scanned mesh's extents against the turntable renderer's ground
 * truth.
 */
#include "scan_child.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <filesystem>
#include <sstream>
#include <thread>

#include "platform/dialog_log.h"
#include "platform/dialogs.h"
#include "shell/app_config.h"
#include "shell/scan_cells.h"
#include "shell/scan_config.h"
#include "shell/startup.h"
#include "turntable_renderer.h"
#include "workspace/frame_recording.h"

// dir is declared before path, so it is built first and the folder exists when its Write
// initialises path; swapping the two fields would write into an unbuilt folder.
ScanScene::ScanScene(const std::string& json) : path(dir.Write("scene.json", json)) {}

ChildOutcome RunScanScenario(const std::string& scenePath, const std::string& resolution,
                             const std::string& size, const std::function<std::string()>& body,
                             std::chrono::milliseconds timeout) {
  return RunInChild(
      [&] {
        // OpenNI2 stays loaded after the last camera, so a leak report names
        // only our code.
        dlopen((std::string(TARVEL_RUN_DIR) + "/camera/QS10/libOpenNI2.so.0").c_str(),
               RTLD_NOW | RTLD_NODELETE);
        // The run tree's configuration copied, so recordings and removed
        // files stay in the child's tree; the camera modules linked.
        namespace fs = std::filesystem;
        test_support::TempFolder tree;
        const fs::path run(TARVEL_RUN_DIR);
        fs::copy(run / "Config_files", tree.Path() / "Config_files", fs::copy_options::recursive);
        fs::copy(run / "camera.json", tree.Path() / "camera.json");
        fs::copy(run / "offline3dscan.json", tree.Path() / "offline3dscan.json");
        fs::create_directory_symlink(run / "camera", tree.Path() / "camera");
        // The chdir has to come before the configuration is read, because the tests write and
        // remove files under Config_files by relative path, and those must land in this copy.
        if (chdir(tree.Path().c_str()) != 0) return std::string("chdir failed");
        setenv("TARVEL_VIRTUAL_QS10_SCENE", scenePath.c_str(), 1);
        platform::InstallDialogService(platform::MakeLogOnlyDialogs());
        SetWorkingDirectory(workFolder);
        // As a new run starts: earlier tests of this program may have
        // recorded frames.
        frameRecordCount.store(0);
        cameraDeviceName = "QS10";
        resolutionName = resolution;
        sizeModeName = size;
        Init3DscanConfig(ScanConfigMap, workFolder, "QS10", resolution.c_str());
        return body();
      },
      timeout, true);
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  // The condition is checked before the deadline, so a condition that is already true returns at
  // once, and even a zero bound gives it one check.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool WaitForCycles(unsigned cycles, std::chrono::milliseconds bound) {
  const unsigned start = scannerCycleCount.load();
  // The unsigned difference still counts right if the counter wraps: a start of 4294967295 and a
  // counter of 3 give 4.
  return WaitFor([&] { return scannerCycleCount.load() - start >= cycles; }, bound);
}

int CountOf(const std::string& log, const std::string& text) {
  int count = 0;
  // Each search resumes after the end of the last match, so overlapping matches are not counted:
  // "aa" occurs once in "aaa".
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++count;
  return count;
}

Box3 MeshBox(TriangleMesh* mesh) {
  // The box starts inverted so that the first vertex sets both corners; a mesh without vertices
  // returns it still inverted.
  Box3 box{{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}};
  int count = 0;
  const Point3f* v = mesh->GetVertexBuffer(&count);
  for (int i = 0; i < count; ++i) {
    box.lo = {std::min(box.lo.x, v[i].x), std::min(box.lo.y, v[i].y), std::min(box.lo.z, v[i].z)};
    box.hi = {std::max(box.hi.x, v[i].x), std::max(box.hi.y, v[i].y), std::max(box.hi.z, v[i].z)};
  }
  return box;
}

std::string CompareWithGroundTruth(TriangleMesh* mesh, float tolerance) {
  turntable::TurntableRenderer renderer(turntable::BuiltInObject(), turntable::TurntableSettings{});
  Point3f lo, hi;
  turntable::BoundingBox(renderer.GroundTruthMesh(), &lo, &hi);
  const Box3 box = MeshBox(mesh);
  std::ostringstream report;
  const struct {
    const char* name;
    float scanned, truth;
  } extents[] = {{"min x", box.lo.x, lo.x},
                 {"max x", box.hi.x, hi.x},
                 {"min y", box.lo.y, lo.y},
                 {"max y", box.hi.y, hi.y},
                 {"near z", box.lo.z, lo.z}};
  for (const auto& e : extents) {
    // Only a difference above tolerance is reported: with a tolerance of 4, a scanned 10 against a
    // truth of 6 passes.
    if (std::fabs(e.scanned - e.truth) > tolerance) {
      report << e.name << " " << e.scanned << " vs " << e.truth << "; ";
    }
  }
  return report.str();
}
