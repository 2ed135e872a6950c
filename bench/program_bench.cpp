// The real program's figures, measured as a user drives it (the session
// test's driver: a run tree copy, xdotool, grabs of the window):
//   - start of the program to the user guide's first frame on the screen;
//   - a scan of the virtual camera's built-in object at 640x480, medium size,
//     one turn: the fused frames per second from the scanner thread's pace
//     line;
//   - stop of the scan to the mesh drawn on the edit page;
//   - the mesh saved through the save button against the ground truth, with
//     scan_bench's measure, next to scan_bench's own scan of the object;
//   - the edit page's frames with that mesh (frame_compositor_bench
//     --edit-mesh).
// Screen times count from the press or the launch to the first grab that
// shows the result: a grab every 20 ms or so, so they are high by up to a
// grab and its pause. Run under xvfb-run -s "-screen 0 1920x1080x24"; the
// targets are for llvmpipe on 2 cores (LP_NUM_THREADS=2, taskset -c 0,1).
// Usage: program_bench [--starts N] [--out DIR]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "scan_accuracy.h"
#include "support/program_driver.h"
#include "support/session_screens.h"
#include "support/session_steps.h"
#include "table_turn.h"
#include "tarvel3d/mesh_api.h"
#include "tarvel3d/mesh_files.h"
#include "tarvel3d/triangle_mesh.h"
#include "timing.h"
#include "turntable_renderer.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::Ms;
using std::chrono::seconds;
using namespace session;

constexpr auto kChildBound = std::chrono::minutes(20);
// The scan's built-in scene turns the table once in this many seconds.
constexpr double kTurnSeconds = 40.0;

struct Options {
  int starts = 3;
  fs::path out = fs::path(BENCH_OUTPUT_DIR) / "program-figures";
};

bool ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    if (key == "--starts") {
      o->starts = std::atoi(argv[i + 1]);
    } else if (key == "--out") {
      o->out = argv[i + 1];
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && o->starts >= 1;
}

std::unique_ptr<ProgramDriver> Launch(const RunTreeCopy& tree, ShotFolder& shots,
                                      const std::vector<std::string>& answers = {}) {
  return std::make_unique<ProgramDriver>(
      tree,
      EnvironmentChanges{{"TARVEL_VIRTUAL_QS10_SCENE", tree.BuiltInScene()},
                         {"TARVEL_DIALOG_SCRIPT", tree.WriteDialogAnswers(answers)}},
      shots);
}

bool CloseProgram(ProgramDriver& program) {
  const ProgramOutcome outcome = program.Close(kCloseBound);
  if (!outcome.finished || outcome.exitCode != 0)
    std::printf("program did not close: %s\n", Describe(outcome).c_str());
  return outcome.finished;
}

// Start to the user guide's first frame, starts times, in fresh copies of
// the run tree (the guide shows on a first start).
std::vector<double> MeasureStarts(int starts, ShotFolder& shots) {
  std::vector<double> times;
  for (int run = 0; run < starts; ++run) {
    const RunTreeCopy tree(TARVEL_RUN_DIR);
    auto program = Launch(tree, shots);
    if (!program->Started() || !program->WaitForScreen("first_frame", IsGuidePage, kPageBound)) {
      std::printf("start %d: no user guide\n", run);
      return {};
    }
    times.push_back(Ms(Clock::now() - program->Launched()));
    CloseProgram(*program);
  }
  return times;
}

// What the scan through the program gave.
struct ProgramScan {
  bool ok = false;
  double stopToMeshMs = 0;
  int fused = 0, fed = 0;
  double paceSeconds = 0, fusedPerSecond = 0;
};

// The guide, the index page, the scan set-up at 640x480 and medium size,
// one turn of the table, stop, the mesh on the edit page, saved as PLY.
ProgramScan ScanAndSave(const fs::path& savedMesh, ShotFolder& shots) {
  ProgramScan scan;
  const RunTreeCopy tree(TARVEL_RUN_DIR);
  auto launched = Launch(tree, shots, {savedMesh.string() + " #1"});
  ProgramDriver& p = *launched;
  if (!p.Started()) return scan;
  const ButtonPlaces places{p.Width(), p.Height()};
  const bool setUp = p.WaitForScreen("guide", IsGuidePage, kPageBound) &&
                     p.PressUntil(places.GuideNext(), "guide_next", IsSecondGuidePage, kPageBound) &&
                     p.PressUntil(places.GuideLeave(), "guide_leave", IsIndexPage, kPageBound) &&
                     p.PressUntil(places.Scan(), "scan", IsSetUpPage, kPageBound) &&
                     p.WaitForLog("camera_open", kStreamOpenedLog, 1, kDeviceBound) &&
                     p.PressUntil(places.Resolution640(), "resolution_640", Shows640Chosen, kPageBound) &&
                     p.WaitForLog("camera_640", "Stream Width = 640", 1, kDeviceBound);
  if (!setUp) return scan;
  const int beforeMedium = CountOf(p.Log(), kStreamOpenedLog);
  const bool medium = p.MoveTo(places.SizeMedium()) && p.Press() &&
                      p.WaitForLog("size_medium", kStreamOpenedLog, beforeMedium + 1, kDeviceBound);
  p.Release();
  const QRect preview = PreviewArea(p.Width(), p.Height(), 2, 640, 480);
  if (!medium || !p.WaitForScreen(
                     "setup_preview",
                     [&](const QImage& s) {
                       return IsSetUpPage(s) && PreviewShowsPicture(s, preview) && IndicatorInRange(s);
                     },
                     kDeviceBound)) {
    return scan;
  }
  if (!p.PressUntil(places.Start(), "start", IsScanningPage, kPageBound)) return scan;
  const Clock::time_point started = Clock::now();
  const auto turned = [&](const QImage&) {
    return std::chrono::duration<double>(Clock::now() - started).count() > kTurnSeconds + 1.0;
  };
  if (!p.WaitForScreen("scanning", turned, seconds(static_cast<int>(kTurnSeconds) + 60))) return scan;
  p.Shot("scanning_full_turn");

  // The layout thread must see the mouse over the stop button before the
  // press counts; the clock starts at the press.
  if (!p.MoveTo(places.Stop()) || !p.WaitForScreen("stop_hover", IsScanningPage, kPageBound)) return scan;
  const Clock::time_point stopped = Clock::now();
  const bool pressed = p.Press();
  const bool shown =
      pressed &&
      p.WaitForScreen(
          "mesh", [](const QImage& s) { return IsEditPage(s) && MeshPixelsNearCentre(s, 150) > 1000; },
          kPageBound);
  scan.stopToMeshMs = Ms(Clock::now() - stopped);
  p.Release();
  if (!shown || CountOf(p.Log(), kFinishedMeshLog) != 1) return scan;
  p.Shot("edit_mesh");

  std::smatch pace;
  const std::string log = p.Log();
  if (!std::regex_search(log, pace,
                         std::regex("Scan pace: (\\d+) frames fused of (\\d+) fed in ([0-9.]+) s"))) {
    std::printf("no pace line in the program's log\n");
    return scan;
  }
  scan.fused = std::stoi(pace[1]);
  scan.fed = std::stoi(pace[2]);
  scan.paceSeconds = std::stod(pace[3]);
  scan.fusedPerSecond = scan.paceSeconds > 0 ? scan.fused / scan.paceSeconds : 0;
  scan.ok = SaveThroughButton(p, "save", kPageBound) && CloseProgram(p);
  return scan;
}

// scan_bench's figures and its ground truth of the same object.
struct ReferenceScan {
  bool ok = false;
  std::string resultLine;
  double meanErrorMm = 0, p95ErrorMm = 0, completeness = 0;
};

ReferenceScan RunScanBench(const fs::path& truthDir) {
  ReferenceScan reference;
  const ProgramOutcome outcome =
      RunProgramToEnd(SCAN_BENCH, {"--truth-out", truthDir.string()}, ".", {}, kChildBound);
  std::smatch result;
  if (outcome.exitCode != 0 ||
      !std::regex_search(
          outcome.out, result,
          std::regex("RESULT .*mean_err_mm=([0-9.]+) p95_err_mm=([0-9.]+) completeness=([0-9.]+).*"))) {
    std::printf("scan_bench failed: %s\n", Describe(outcome).c_str());
    return reference;
  }
  reference.resultLine = result[0];
  reference.meanErrorMm = std::stod(result[1]);
  reference.p95ErrorMm = std::stod(result[2]);
  reference.completeness = std::stod(result[3]);
  reference.ok = true;
  return reference;
}

turntable::SceneMesh ReadMesh(const fs::path& file) {
  turntable::SceneMesh m;
  int kind = -1;
  TriangleMesh* mesh = ImportFile(file.c_str(), &kind);
  if (mesh == nullptr) return m;
  int nV = 0, nT = 0;
  const Point3f* v = mesh->GetVertexBuffer(&nV);
  const Index3i* t = mesh->GetTriangleBuffer(&nT);
  m.vertices.assign(v, v + nV);
  m.triangles.assign(t, t + nT);
  ReleaseTriMeshModel(mesh);
  return m;
}

// The program's scan starts wherever the table stands when Start is
// pressed: the angle that brings a sample of it nearest to the truth.
constexpr std::size_t kTurnSamples = 2000;
constexpr float kTurnCellMm = 2.0f;

// The saved scan against scan_bench's truth; voxel and seen triangles from
// scan_bench's truth folder.
bool MeasureProgramAccuracy(const fs::path& savedMesh, const fs::path& truthDir, bench::Accuracy* accuracy,
                            double* angle) {
  turntable::TurntableSettings settings;
  const turntable::TurntableRenderer renderer(turntable::BuiltInObject(), settings);
  const turntable::SceneMesh truth = renderer.GroundTruthMesh();
  std::ifstream seenFile(truthDir / "seen.bin", std::ios::binary);
  std::vector<uint8_t> seen((std::istreambuf_iterator<char>(seenFile)), std::istreambuf_iterator<char>());
  std::ifstream framesFile(truthDir / "frames.json");
  std::stringstream frames;
  frames << framesFile.rdbuf();
  std::smatch voxel;
  const std::string json = frames.str();
  turntable::SceneMesh scan = ReadMesh(savedMesh);
  if (seen.size() != truth.triangles.size() ||
      !std::regex_search(json, voxel, std::regex("\"voxel_mm\": ([0-9.]+)")) || scan.vertices.empty()) {
    std::printf("the truth (%zu seen flags for %zu triangles) or the saved mesh (%zu vertices) is unusable\n",
                seen.size(), truth.triangles.size(), scan.vertices.size());
    return false;
  }
  const Point3f axis = renderer.AxisPoint();
  *angle = turntable::FindTableTurn(truth, scan.vertices, axis, kTurnSamples, kTurnCellMm, bench::kMaxErrorMm)
               .degrees;
  for (Point3f& p : scan.vertices) p = turntable::TurnedAboutAxis(p, axis, *angle);
  *accuracy = bench::MeasureAccuracy(truth, scan, seen, std::stof(voxel[1]));
  return true;
}

// The edit page's frames without a mesh and with the saved mesh, from
// frame_compositor_bench: its two report lines, empty when it failed.
std::vector<std::string> MeasureEditPage(const fs::path& savedMesh) {
  const ProgramOutcome outcome =
      RunProgramToEnd(FRAME_COMPOSITOR_BENCH, {"--edit-mesh", savedMesh.string()}, ".", {}, kChildBound);
  std::vector<std::string> lines;
  std::istringstream out(outcome.out);
  for (std::string line; std::getline(out, line);) {
    if (line.rfind("frame: edit page", 0) == 0) lines.push_back(line);
  }
  if (outcome.exitCode != 0 || lines.size() != 2) {
    std::printf("frame_compositor_bench failed: %s\n", Describe(outcome).c_str());
    return {};
  }
  return lines;
}

// The median of a report line of bench::Report; -1 when it has none.
double MedianOf(const std::string& line) {
  std::smatch median;
  return std::regex_search(line, median, std::regex("median +([0-9.]+) ms")) ? std::stod(median[1]) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Options o;
  if (!ParseOptions(argc, argv, &o)) {
    std::printf("usage: program_bench [--starts N] [--out DIR]\n");
    return 2;
  }
  ShotFolder shots(o.out);
  const fs::path savedMesh = o.out / "program_scan.ply";
  const fs::path truthDir = o.out / "truth";

  const std::vector<double> starts = MeasureStarts(o.starts, shots);
  if (starts.empty()) return 1;
  bench::Report("start to the user guide's first frame", starts);

  const ProgramScan scan = ScanAndSave(savedMesh, shots);
  if (!scan.ok) {
    std::printf("the scan through the program failed; see %s\n", o.out.c_str());
    return 1;
  }
  std::printf(
      "scan at 640x480 through the program: %d frames fused of %d fed in %.2f s, %.1f fused frames/s\n",
      scan.fused, scan.fed, scan.paceSeconds, scan.fusedPerSecond);
  std::printf("stop of the scan to the mesh on the edit page: %.0f ms\n", scan.stopToMeshMs);

  const ReferenceScan reference = RunScanBench(truthDir);
  bench::Accuracy accuracy;
  double angle = 0;
  if (!reference.ok || !MeasureProgramAccuracy(savedMesh, truthDir, &accuracy, &angle)) return 1;
  const double mean = bench::Mean(accuracy.errors), p95 = bench::Percentile(accuracy.errors, 0.95);
  const double completeness = accuracy.seenArea > 0 ? accuracy.coveredArea / accuracy.seenArea : 0;
  std::printf("scan_bench: %s\n", reference.resultLine.c_str());
  std::printf(
      "accuracy of the program's scan (turned %.2f deg onto the truth): mean %.4f mm, p95 %.4f mm, "
      "completeness %.4f; scan_bench mean %.4f mm, p95 %.4f mm, completeness %.4f; mean error %+.1f %%\n",
      angle, mean, p95, completeness, reference.meanErrorMm, reference.p95ErrorMm, reference.completeness,
      100.0 * (mean - reference.meanErrorMm) / reference.meanErrorMm);

  const std::vector<std::string> editPage = MeasureEditPage(savedMesh);
  if (editPage.empty()) return 1;
  for (const std::string& line : editPage) std::printf("%s\n", line.c_str());
  std::printf(
      "RESULT start_ms=%.0f stop_to_mesh_ms=%.0f fused_fps=%.1f mean_err_mm=%.4f scan_bench_mean_err_mm=%.4f "
      "completeness=%.4f scan_bench_completeness=%.4f edit_frame_ms=%.2f edit_frame_no_mesh_ms=%.2f\n",
      bench::Median(starts), scan.stopToMeshMs, scan.fusedPerSecond, mean, reference.meanErrorMm,
      completeness, reference.completeness, MedianOf(editPage[1]), MedianOf(editPage[0]));
  return 0;
}
