// The scan benchmark: renders a turntable sequence of a mesh, runs the scan
// pipeline on it (depth filter, ScanData per frame, FinishScan) and measures
// time, memory and the accuracy of the result against the ground truth.
// Prints a machine-readable RESULT line last.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <locale>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <utility>
#include <vector>

#include "reconstruction/scan/scan_state.h"
#include "reconstruction/scan/scanner_process_context.h"
#include "scan_accuracy.h"
#include "tarvel3d/depthmap_process.h"
#include "tarvel3d/merger_mt.h"
#include "tarvel3d/mesh_api.h"
#include "tarvel3d/mesh_files.h"
#include "tarvel3d/scanner_config.h"
#include "tarvel3d/scanner_process.h"
#include "tarvel3d/triangle_mesh.h"
#include "test_objects.h"
#include "turntable_renderer.h"

namespace {

using bench::Accuracy;
using bench::kCoverageMm;
using bench::Mean;
using bench::MeasureAccuracy;
using bench::Percentile;
using Clock = std::chrono::steady_clock;
// Milliseconds from start to now on the steady clock, kept as a double so sub-millisecond stage
// times survive.
double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Turns PoseDifference's acos result from radians into degrees.
constexpr double kPi = 3.14159265358979323846;

struct Options {
  std::string object = "builtin";
  int width = 640, height = 480;
  int frames = -1;  // one full turn and its closing frame
  // main turns this into secondsPerTurn; ParseOptions rejects zero or negative values.
  double degreesPerFrame = 0.3;
  // SetUpScanner writes this into int setting 0 before any --int-setting, so an --int-setting for
  // index 0 replaces it.
  int workers = 2;
  bool noise = false;
  // Object size as the application offers it: the preset, and the turning
  // axis at the middle of that preset's depth window unless --distance says.
  ulvo::RangeParam_lib size = ulvo::RangeParam_Middle;
  // 0 keeps the middle of the preset's depth window; a positive value is the axis depth in mm.
  double distanceMm = 0;
  uint32_t seed = 1;
  std::string output;    // fused mesh, PLY
  std::string dumpDir;   // frames and truth for the peer script
  std::string truthDir;  // truth only: mesh, poses, seen triangles
  std::string frameLog;  // per frame: tracking figures and the pose error against the true pose
  // Live settings to change after Init, by the index of the C accessors.
  std::vector<std::pair<unsigned, int>> intSettings;
  std::vector<std::pair<unsigned, float>> floatSettings;
};

void Usage() {
  std::printf(
      "usage: scan_bench [--object builtin|part|figure|lump|FILE.obj|ply|stl] [--resolution "
      "640x480|1280x720]\n"
      "                  [--frames N] [--degrees-per-frame D] [--workers N] [--noise on|off]\n"
      "                  [--size small|medium|large] [--distance MM]\n"
      "                  [--seed N] [--output MESH.ply] [--dump-frames DIR] [--truth-out DIR]\n"
      "                  [--frame-log FILE]\n"
      "                  [--int-setting INDEX=VALUE]... [--float-setting INDEX=VALUE]...\n");
}

// Reads key and value pairs. An unknown key, a key without a value, a bad resolution, size or
// setting, or --help returns false, and main answers that with the usage text and exit code 2.
bool ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string key = argv[i];
    if (key == "--help" || key == "-h") return false;
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    if (key == "--object")
      o->object = value;
    else if (key == "--resolution") {
      // Both numbers must parse, as in 1280x720; only a width of 1280 changes a float setting in
      // SetUpScanner.
      if (std::sscanf(value.c_str(), "%dx%d", &o->width, &o->height) != 2) return false;
    } else if (key == "--frames")
      o->frames = std::atoi(value.c_str());
    else if (key == "--degrees-per-frame")
      o->degreesPerFrame = std::strtod(value.c_str(), nullptr);
    else if (key == "--workers")
      o->workers = std::atoi(value.c_str());
    else if (key == "--noise")
      o->noise = value == "on";
    else if (key == "--size") {
      // medium keeps the default RangeParam_Middle; any word other than the three fails.
      if (value == "small")
        o->size = ulvo::RangeParam_Short;
      else if (value == "large")
        o->size = ulvo::RangeParam_Long;
      else if (value != "medium")
        return false;
    } else if (key == "--distance")
      o->distanceMm = std::strtod(value.c_str(), nullptr);
    else if (key == "--seed")
      o->seed = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
    else if (key == "--output")
      o->output = value;
    else if (key == "--dump-frames")
      o->dumpDir = value;
    else if (key == "--truth-out")
      o->truthDir = value;
    else if (key == "--frame-log")
      o->frameLog = value;
    else if (key == "--int-setting" || key == "--float-setting") {
      unsigned index;
      float v;
      // Both kinds parse the value as a float; int settings truncate toward zero, so 3=2.9 stores
      // 2.
      if (std::sscanf(value.c_str(), "%u=%f", &index, &v) != 2) return false;
      if (key == "--int-setting")
        o->intSettings.emplace_back(index, static_cast<int>(v));
      else
        o->floatSettings.emplace_back(index, v);
    } else
      return false;
  }
  // The parsed result is checked as a whole; --frames is left unchecked because RunScan treats 0
  // or less as one full turn plus its closing frame.
  return o->width >= 2 && o->height >= 2 && o->degreesPerFrame > 0 && o->workers >= 1;
}

// Tries the built-in object first, then the generated test objects by name, and only then imports
// the name as a mesh file, which is released once converted.
bool LoadObject(const std::string& name, turntable::SceneMesh* out) {
  if (name == "builtin") {
    *out = turntable::BuiltInObject();
    return true;
  }
  if (turntable::GeneratedObject(name, out)) return true;
  int kind = -1;
  TriangleMesh* mesh = ImportFile(name.c_str(), &kind);
  const bool ok = turntable::SceneMeshFromTriangleMesh(mesh, out);
  ReleaseTriMeshModel(mesh);
  return ok;
}

// Rotation angle (degrees) between the rotations of two poses and distance
// (mm) between where they put a point.
void PoseDifference(const double a[12], const double b[12], const Point3f& p, double* degrees, double* mm) {
  // Trace of the product of the first rotation, transposed, with the second, over 3x3 parts stored
  // row by row with a stride of 4. Identical rotations give 3 and 0 degrees, and the clamp stops
  // rounding past 1 or -1 from making acos return NaN.
  double trace = 0;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) trace += a[4 * k + i] * b[4 * k + i];
  *degrees = std::acos(std::clamp((trace - 1) / 2, -1.0, 1.0)) * 180.0 / kPi;
  // Element 4i+3 is the translation, so both poses map p fully before the squared differences are
  // summed.
  double d2 = 0;
  for (int i = 0; i < 3; ++i) {
    const double pa = a[4 * i] * p.x + a[4 * i + 1] * p.y + a[4 * i + 2] * p.z + a[4 * i + 3];
    const double pb = b[4 * i] * p.x + b[4 * i + 1] * p.y + b[4 * i + 2] * p.z + b[4 * i + 3];
    d2 += (pa - pb) * (pa - pb);
  }
  *mm = std::sqrt(d2);
}

// How far the estimated pose puts point p beyond the true one along the true
// viewing direction (mm); negative when the frame is placed toward the
// camera, which inflates the fused surface facing it.
double OffsetAlongView(const double truth[12], const double estimate[12], const Point3f& p) {
  double along = 0;
  for (int i = 0; i < 3; ++i) {
    const double pt = truth[4 * i] * p.x + truth[4 * i + 1] * p.y + truth[4 * i + 2] * p.z + truth[4 * i + 3];
    const double pe =
        estimate[4 * i] * p.x + estimate[4 * i + 1] * p.y + estimate[4 * i + 2] * p.z + estimate[4 * i + 3];
    // Projects the position difference onto the true rotation's third column (elements 2, 6 and
    // 10).
    along += (pe - pt) * truth[4 * i + 2];
  }
  return along;
}

// One line of the frame log: what the frame brought, what tracking made of
// it (the last ICP step's error and matches), and the pose against the truth.
void LogFrame(std::ostream& log, int frame, bool accepted, const std::vector<uint16_t>& filteredDepth,
              const turntable::TurntableRenderer& renderer, const double pose[12]) {
  // Reads the figures ScanData left for the frame just scanned, so LogFrame has to follow that
  // call.
  const ScanState& state = TheScanState();
  const ScanFrameStats& stats = state.lastFrame;
  // Zero depth marks a pixel without a reading.
  const long depthPixels =
      std::count_if(filteredDepth.begin(), filteredDepth.end(), [](uint16_t d) { return d != 0; });
  double truePose[12], degrees, mm;
  renderer.TruePose(frame, truePose);
  const Point3f axis = renderer.AxisPoint();
  PoseDifference(truePose, pose, axis, &degrees, &mm);
  // Uses only the second row (elements 4 to 7): the difference in the axis point's second
  // coordinate between the two poses.
  const double alongAxis = (pose[4] * axis.x + pose[5] * axis.y + pose[6] * axis.z + pose[7]) -
                           (truePose[4] * axis.x + truePose[5] * axis.y + truePose[6] * axis.z + truePose[7]);
  log << frame << ' ' << accepted << ' ' << depthPixels << ' ' << stats.gridTriangles << ' '
      << stats.fusedVertices << ' ' << stats.icpSteps << ' ' << state.lastIcpError << ' '
      << state.lastMatchedCount << ' ' << degrees << ' ' << mm << ' ' << OffsetAlongView(truePose, pose, axis)
      << ' ' << alongAxis << '\n';
}

// Copies positions and triangles, plus colours, one per vertex, only when the mesh has a colour
// buffer; the mesh stays owned by the caller.
turntable::SceneMesh CopyMesh(TriangleMesh* mesh) {
  turntable::SceneMesh m;
  int nV = 0, nT = 0;
  const Point3f* v = mesh->GetVertexBuffer(&nV);
  const Index3i* t = mesh->GetTriangleBuffer(&nT);
  m.vertices.assign(v, v + nV);
  m.triangles.assign(t, t + nT);
  if (const ColorRGB* c = mesh->GetColorBuffer()) m.colours.assign(c, c + nV);
  return m;
}

long PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // On Linux ru_maxrss is in kilobytes, and the integer division truncates: 1535000 kB gives 1499
  // MB.
  return usage.ru_maxrss / 1024;
}

// Frames and truth as the Open3D peer script reads them.
void DumpFrame(const std::string& dir, int frame, const turntable::Frame& f, int w, int h) {
  char name[64];
  // Five-digit zero-padded names keep the files in frame order, so frame 7 becomes
  // /depth_00007.png.
  std::snprintf(name, sizeof(name), "/depth_%05d.png", frame);
  // The Mat wraps the frame's buffer without copying it; the const_cast only meets the
  // constructor's signature, and 16-bit single-channel data is written as a 16-bit PNG.
  cv::imwrite(dir + name, cv::Mat(h, w, CV_16UC1, const_cast<uint16_t*>(f.depth.data())));
  std::snprintf(name, sizeof(name), "/colour_%05d.png", frame);
  cv::imwrite(dir + name, cv::Mat(h, w, CV_8UC3, const_cast<uint8_t*>(f.colour.data())));
}

// The depth window is the scanner's live one, which the peer cuts to as well.
void DumpTruth(const std::string& dir, const turntable::TurntableRenderer& r, int frames, float voxel,
               const ScannerProcessContext& scanner, const std::vector<uint8_t>& seen) {
  const turntable::TurntableSettings& s = r.Settings();
  turntable::WritePly(r.GroundTruthMesh(), dir + "/truth.ply");
  turntable::WriteTruePoses(r, frames, dir + "/poses.txt");
  std::ofstream seenFile(dir + "/seen.bin", std::ios::binary);
  // Raw, one byte per truth triangle; program_bench refuses the folder when the size differs from
  // the truth's triangle count.
  seenFile.write(reinterpret_cast<const char*>(seen.data()), static_cast<std::streamsize>(seen.size()));
  std::ofstream info(dir + "/frames.json");
  // The classic locale keeps decimal points as '.', which program_bench's voxel_mm pattern needs.
  info.imbue(std::locale::classic());
  info << "{\"width\": " << s.width << ", \"height\": " << s.height << ", \"fx\": " << s.intrinsics.fx
       << ", \"fy\": " << s.intrinsics.fy << ", \"cx\": " << s.intrinsics.cx
       << ", \"cy\": " << s.intrinsics.cy << ", \"frames\": " << frames
       << ", \"frames_per_turn\": " << r.FramesPerTurn()
       << ", \"depth_units_per_m\": 10000, \"voxel_mm\": " << voxel
       << ", \"depth_min_mm\": " << scanner.depthMin << ", \"depth_max_mm\": " << scanner.depthMax
       << ", \"axis_depth_mm\": " << s.axisDepthMm << "}\n";
}

// What the scan loop measured, frame by frame and for the whole scan.
struct ScanFigures {
  // One entry per frame, in frame order, so PrintReport can add scanMs and filterMs index by
  // index.
  std::vector<double> scanMs, filterMs, meshingMs, icpMs, icpSteps, integrationMs, previewMs, renderMs;
  std::vector<uint8_t> seen;  // per truth triangle: seen in some frame
  // turn is the renderer's frames per turn; frames is the number actually scanned.
  int frames = 0, turn = 0;
  // Rejections by the acceptance test that failed (both may fail at once).
  int rejectedByError = 0, rejectedByMatches = 0;
  // grains and grainCapacity are filled by the fusion engine's Control call after the last frame
  // and stay 0 without an engine.
  int accepted = 0, rejected = 0, isolatedFrames = 0, isolatedVertices = 0, grains = 0, grainCapacity = 0;
  double drift[12] = {};  // the pose after one turn
  // Whether the frame that gives the drift was accepted: a rejected frame
  // leaves the last accepted pose, so its drift says nothing of the tracking.
  bool driftTracked = false;
  float voxel = 0;
  double finishMs = 0;
};

// Lets MeshPtr hand the scanner's mesh back through ReleaseTriMeshModel instead of delete.
struct MeshDeleter {
  void operator()(TriangleMesh* mesh) const { ReleaseTriMeshModel(mesh); }
};
using MeshPtr = std::unique_ptr<TriangleMesh, MeshDeleter>;

// The middle of the depth window of the QS10's preset for the size, mm.
double MiddleOfDepthWindow(ulvo::RangeParam_lib size) {
  // The preset is made only to read its window and is released at once; a window of 300 to 500 mm
  // would give 400.
  ScannerConfigParam* preset = GanerateScannerConfigParam(size, ulvo::ScannerDevice_QS10);
  const double middle = (preset->depthMin + preset->depthMax) / 2.0;
  ReleaseScannerConfigParam(preset);
  return middle;
}

// Sets the scanner up as the application does for the options' size, with
// the options' live settings on top.
void SetUpScanner(const Options& o, ulvo::ScannerProcess* scanner) {
  // The setters below run on the context after Init, and the options' own settings run last, so
  // they override the defaults set here.
  scanner->Init(o.width, o.height, ulvo::ScannerDevice_QS10, o.size, nullptr, "");
  // At a width of 1280, float setting 0, which RunScan reads back as the voxel size, becomes
  // sqrt(0.5), about 0.707, unless a --float-setting for index 0 replaces it.
  if (o.width == 1280) SetScannerConfigFloatMember(scanner->context, 0, static_cast<float>(std::sqrt(0.5)));
  SetScannerConfigIntMember(scanner->context, 0, o.workers);
  for (const auto& [index, value] : o.intSettings) SetScannerConfigIntMember(scanner->context, index, value);
  for (const auto& [index, value] : o.floatSettings)
    SetScannerConfigFloatMember(scanner->context, index, value);
}

// Renders and scans every frame, then finishes the scan; returns the fused
// mesh (null when the scan made none) and fills the figures (seen must come
// sized to the object's triangles).
MeshPtr RunScan(const Options& o, const turntable::TurntableRenderer& renderer, ScanFigures* figures) {
  ScanFigures& m = *figures;
  const turntable::TurntableSettings& settings = renderer.Settings();
  m.turn = renderer.FramesPerTurn();
  // A positive --frames replaces the default of one turn plus its closing frame.
  m.frames = o.frames > 0 ? o.frames : m.turn + 1;
  ulvo::ScannerProcess scanner;
  SetUpScanner(o, &scanner);
  // Read after every override, so the voxel size reported and dumped is the one the scan used.
  m.voxel = GetScannerConfigFloatMember(scanner.context, 0);
  // The depth filter takes the scanner's context, so it is built after SetUpScanner.
  ulvo::DepthmapProcess depthmap(o.width, o.height, scanner.context);
  auto* context = static_cast<ScannerProcessContext*>(scanner.context);
  // Created before the loop because DumpFrame writes into it on every frame.
  if (!o.dumpDir.empty()) std::filesystem::create_directories(o.dumpDir);
  std::ofstream frameLog;
  if (!o.frameLog.empty()) {
    frameLog.open(o.frameLog);
    // The classic locale gives '.' decimals in the logged figures.
    frameLog.imbue(std::locale::classic());
    frameLog << "# frame accepted depth_pixels grid_triangles fused_points icp_steps icp_error_mm matched "
                "rotation_deg offset_mm offset_along_view_mm offset_along_axis_mm (pose error at the turning "
                "axis; icp figures are the last step's, stale when icp_steps is 0)\n";
  }
  // The product is taken in size_t so the two ints cannot overflow int; the buffers are reused by
  // every frame.
  const size_t pixels = static_cast<size_t>(o.width) * o.height;
  std::vector<float> cloud(3 * pixels);
  std::vector<uint8_t> depthColour(3 * pixels), preview(3 * pixels);
  bool haveDrift = false;
  turntable::Frame frame;
  for (int f = 0; f < m.frames; ++f) {
    Clock::time_point start = Clock::now();
    // Rendering and the conversion to a cloud are timed apart and do not count toward fps.
    renderer.Render(f, &frame);
    turntable::ConvertDepthToCloud(frame.depth.data(), o.width, o.height, settings.intrinsics, cloud.data());
    m.renderMs.push_back(MsSince(start));
    // Negative ids mark pixels without a triangle; other ids index seen unchecked, so seen must be
    // sized to the object's triangles.
    for (int32_t id : frame.triangleIds) {
      if (id >= 0) m.seen[id] = 1;
    }
    if (!o.dumpDir.empty()) DumpFrame(o.dumpDir, f, frame, o.width, o.height);
    start = Clock::now();
    // The depth filter works on this frame's depth and cloud before ScanData receives the cloud.
    depthmap.Process(frame.depth.data(), cloud.data(), depthColour.data());
    m.filterMs.push_back(MsSince(start));
    start = Clock::now();
    // True when the frame is accepted; the per-stage figures are read from TheScanState
    // afterwards.
    const bool ok = scanner.ScanData(frame.colour.data(), cloud.data(), o.width, o.height, preview.data());
    m.scanMs.push_back(MsSince(start));
    const ScanFrameStats& stats = TheScanState().lastFrame;
    (ok ? m.accepted : m.rejected) += 1;
    if (!ok) {
      // Each failed test is counted on its own, so one rejection can add to both counts, or to
      // neither when something else rejected the frame.
      m.rejectedByError += TheScanState().lastIcpError > context->icpMaxError;
      m.rejectedByMatches += TheScanState().lastMatchedCount < context->icpMinMatchedPoints;
    }
    m.meshingMs.push_back(stats.meshingMs);
    m.icpMs.push_back(stats.icpMs);
    m.icpSteps.push_back(stats.icpSteps);
    m.integrationMs.push_back(stats.integrationMs);
    m.previewMs.push_back(stats.previewMs);
    if (stats.isolatedVertices > 0) ++m.isolatedFrames;
    m.isolatedVertices += stats.isolatedVertices;
    if (frameLog.is_open()) {
      LogFrame(frameLog, f, ok, frame.depth, renderer, context->pose);
    }
    // Takes the pose one turn on, or at the last frame when the run ends before that. With 100
    // frames and 1200 per turn the drift comes from frame 99, the same frame main and PrintReport
    // use.
    if (f == m.turn || (f == m.frames - 1 && !haveDrift)) {
      std::memcpy(m.drift, context->pose, sizeof(m.drift));
      m.driftTracked = ok;
      haveDrift = true;
    }
  }
  // Queried after the last frame and before FinishScan; without a fusion engine both figures stay
  // 0.
  if (MergerMT* engine = TheScanState().fusionEngine.get()) engine->Control(1, &m.grains, &m.grainCapacity);
  const Clock::time_point start = Clock::now();
  // The returned mesh is owned from here and released through MeshDeleter; it is null when the
  // scan made none.
  MeshPtr mesh(static_cast<TriangleMesh*>(scanner.FinishScan()));
  m.finishMs = MsSince(start);
  // The truth goes to each folder given and skips empty ones; it is written after the loop because
  // seen is complete only then.
  for (const std::string& dir : {o.dumpDir, o.truthDir}) {
    if (dir.empty()) continue;
    std::filesystem::create_directories(dir);
    DumpTruth(dir, renderer, m.frames, m.voxel, *context, m.seen);
  }
  return mesh;
}

// The report, the machine-readable RESULT line last.
void PrintReport(const Options& o, const ScanFigures& m, const turntable::SceneMesh& result,
                 const Accuracy& a, double driftDeg, double driftMm) {
  double pipelineMs = 0;
  std::vector<double> frameMs(m.scanMs.size());
  // A frame's time is its depth filter plus ScanData, and fps is frames over their total: 1201
  // frames in 24020 ms give 50 frames/s.
  for (size_t i = 0; i < m.scanMs.size(); ++i) pipelineMs += frameMs[i] = m.scanMs[i] + m.filterMs[i];
  const double fps = pipelineMs > 0 ? 1000.0 * m.frames / pipelineMs : 0;
  const double completeness = a.seenArea > 0 ? a.coveredArea / a.seenArea : 0.0;
  std::printf("object %s, %dx%d, %d frames at %.3f deg/frame, %d workers, noise %s, voxel %.4f mm\n",
              o.object.c_str(), o.width, o.height, m.frames, o.degreesPerFrame, o.workers,
              o.noise ? "on" : "off", m.voxel);
  // Percentile at 0.5 gives the median and at 1.0 the maximum.
  std::printf("render+convert (not timed in fps): median %.2f ms\n", Percentile(m.renderMs, 0.5));
  std::printf("depth filter   : median %.2f ms, p95 %.2f ms\n", Percentile(m.filterMs, 0.5),
              Percentile(m.filterMs, 0.95));
  std::printf("ScanData       : median %.2f ms, p95 %.2f ms, max %.2f ms\n", Percentile(m.scanMs, 0.5),
              Percentile(m.scanMs, 0.95), Percentile(m.scanMs, 1.0));
  std::printf("  frame meshing: median %.2f ms, p95 %.2f ms\n", Percentile(m.meshingMs, 0.5),
              Percentile(m.meshingMs, 0.95));
  std::printf("  ICP          : median %.2f ms, p95 %.2f ms, steps mean %.2f, max %.0f\n",
              Percentile(m.icpMs, 0.5), Percentile(m.icpMs, 0.95), Mean(m.icpSteps),
              Percentile(m.icpSteps, 1.0));
  std::printf("  integration  : median %.2f ms, p95 %.2f ms\n", Percentile(m.integrationMs, 0.5),
              Percentile(m.integrationMs, 0.95));
  std::printf("  preview      : median %.2f ms, p95 %.2f ms\n", Percentile(m.previewMs, 0.5),
              Percentile(m.previewMs, 0.95));
  // Subtracts each frame's preview time from its ScanData time.
  std::vector<double> withoutPreview(m.scanMs.size());
  for (size_t i = 0; i < m.scanMs.size(); ++i) withoutPreview[i] = m.scanMs[i] - m.previewMs[i];
  std::printf("ScanData without the preview: median %.2f ms, p95 %.2f ms\n", Percentile(withoutPreview, 0.5),
              Percentile(withoutPreview, 0.95));
  std::printf("filter+ScanData: median %.2f ms, p95 %.2f ms, %.1f frames/s\n", Percentile(frameMs, 0.5),
              Percentile(frameMs, 0.95), fps);
  std::printf("frames accepted %d, rejected %d (ICP error too large %d, too few matches %d)\n", m.accepted,
              m.rejected, m.rejectedByError, m.rejectedByMatches);
  std::printf("isolated vertices removed before fusion: %d in %d frames\n", m.isolatedVertices,
              m.isolatedFrames);
  std::printf("grains used %d of %d, peak memory %ld MB\n", m.grains - 1, m.grainCapacity, PeakRssMb());
  std::printf("FinishScan %.0f ms: %zu vertices, %zu triangles\n", m.finishMs, result.vertices.size(),
              result.triangles.size());
  std::printf("accuracy: mean %.3f mm, RMS %.3f mm, p95 %.3f mm; completeness %.4f (within %.2f mm)\n",
              Mean(a.errors), a.rms, Percentile(a.errors, 0.95), completeness, m.voxel);
  std::printf("completeness within %.2f mm: %.4f\n", kCoverageMm,
              a.seenArea > 0 ? a.coveredAreaMm / a.seenArea : 0.0);
  std::printf("signed error (outside +): mean %+.3f mm, median %+.3f mm, p5 %+.3f mm, p95 %+.3f mm\n",
              Mean(a.signedErrors), Percentile(a.signedErrors, 0.5), Percentile(a.signedErrors, 0.05),
              Percentile(a.signedErrors, 0.95));
  const double acceptedShare = m.frames > 0 ? static_cast<double>(m.accepted) / m.frames : 0.0;
  // The frame named is min(turn, frames - 1), the one whose pose RunScan kept as the drift.
  std::printf("drift after %d frames: %.3f deg, %.3f mm, %d of %d frames accepted%s\n",
              std::min(m.turn, m.frames - 1), driftDeg, driftMm, m.accepted, m.frames,
              m.driftTracked ? "" : " (NOT TRACKED: that frame was rejected, the drift is meaningless)");
  // program_bench finds this line with a pattern that expects mean_err_mm, p95_err_mm and
  // completeness in this order, so those names and their order must stay.
  std::printf(
      "RESULT fps=%.2f median_ms=%.2f p95_ms=%.2f accepted=%d rejected=%d mean_err_mm=%.4f p95_err_mm=%.4f "
      "completeness=%.4f drift_deg=%.4f drift_mm=%.4f accepted_share=%.4f drift_tracked=%d finish_ms=%.0f "
      "bias_mm=%.4f\n",
      fps, Percentile(m.scanMs, 0.5), Percentile(m.scanMs, 0.95), m.accepted, m.rejected, Mean(a.errors),
      Percentile(a.errors, 0.95), completeness, driftDeg, driftMm, acceptedShare, m.driftTracked ? 1 : 0,
      m.finishMs, Mean(a.signedErrors));
}

}  // namespace

// Order matters: the renderer needs the settings, seen must be sized before RunScan, and the
// accuracy and drift need the scan's figures.
int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, &o)) {
    Usage();
    return 2;
  }
  turntable::SceneMesh object;
  if (!LoadObject(o.object, &object)) {
    std::printf("cannot read the object %s\n", o.object.c_str());
    return 1;
  }
  turntable::TurntableSettings settings;
  settings.width = o.width;
  settings.height = o.height;
  settings.intrinsics = turntable::DefaultIntrinsics(o.width, o.height);
  // Chosen so each frame turns the table by degreesPerFrame; 0.3 degrees at 30 frames per second
  // gives 360 / 9 = 40 s.
  settings.secondsPerTurn = 360.0 / (o.degreesPerFrame * settings.framesPerSecond);
  if (o.noise) {
    settings.depthNoiseMm = turntable::kDefaultNoiseMm;
    settings.dropoutRate = turntable::kDefaultDropoutRate;
  }
  settings.seed = o.seed;
  // A positive --distance places the turning axis there; otherwise it sits in the middle of the
  // preset's depth window.
  settings.axisDepthMm = o.distanceMm > 0 ? o.distanceMm : MiddleOfDepthWindow(o.size);
  std::printf("size %d (0 small, 1 medium, 2 large), turning axis at %.0f mm\n", static_cast<int>(o.size),
              settings.axisDepthMm);
  const turntable::TurntableRenderer renderer(object, settings);

  ScanFigures figures;
  // Sized to the object's triangles before RunScan sets flags by triangle id; MeasureAccuracy
  // later indexes it by the truth mesh's triangles.
  figures.seen.assign(object.triangles.size(), 0);
  MeshPtr mesh = RunScan(o, renderer, &figures);
  const turntable::SceneMesh truth = renderer.GroundTruthMesh();
  // Without a mesh the result is empty, which gives no errors and zero covered area.
  const turntable::SceneMesh result = mesh ? CopyMesh(mesh.get()) : turntable::SceneMesh();
  const Accuracy accuracy = MeasureAccuracy(truth, result, figures.seen, figures.voxel);
  double trueEnd[12], driftDeg = 0, driftMm = 0;
  // The true pose at the frame the drift was taken from, compared at the turning axis.
  renderer.TruePose(std::min(figures.turn, figures.frames - 1), trueEnd);
  PoseDifference(trueEnd, figures.drift, renderer.AxisPoint(), &driftDeg, &driftMm);
  if (!o.output.empty() && !turntable::WritePly(result, o.output)) {
    std::printf("cannot write %s\n", o.output.c_str());
  }
  mesh.reset();
  PrintReport(o, figures, result, accuracy, driftDeg, driftMm);
  return 0;
}
