// ulvo::ScannerProcess::ScanData: one frame meshed, tracked, fused and shown.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "guarded_call.h"
#include "reconstruction/rigid_pose.h"
#include "reconstruction/scan/frame_meshing.h"
#include "reconstruction/scan/preview_scale.h"
#include "reconstruction/scan/scan_state.h"
#include "reconstruction/scan/scanner_process_context.h"
#include "tarvel3d/merger_mt.h"
#include "tarvel3d/scanner_process.h"
#include "tarvel3d/triangle_mesh.h"

namespace {

// The fusion volume: voxels per side.
constexpr int kVolumeVoxels = 5000;
// ICP: the engine's own minimum of matched points per step, the relative
// error change that ends the loop, the step limit and the range narrowing.
constexpr int kEngineIcpMinMatched = 100;
constexpr double kIcpConvergedChange = 0.01;
constexpr int kIcpMaxExtraSteps = 15;
constexpr double kIcpRangePerError = 3.0;
// A standing-still skip counts the ICP step counter back to this.
constexpr int kStandingStillStepCount = 3;
// Preview: the overlay shows every 16th frame point and tints its pixel red.
constexpr int kOverlayPointStep = 16;
constexpr double kOverlayKeep = 0.25;
constexpr double kOverlayRed = 191.25;

const double kIdentityPose[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Creates and sets up the engine for a new scan; false (no engine) when it
// cannot be built.
bool StartFusion(ScanState& state, const ScannerProcessContext& c) {
  std::printf("\nFirst scan\n------------------------------------------\n");
  const float centreZ = static_cast<float>((c.depthMin + c.depthMax) / 2);
  state.fusionEngine.reset(new (std::nothrow)
                               MergerMT(c.volumePitch, kVolumeVoxels, kVolumeVoxels, kVolumeVoxels, 0.0f,
                                        0.0f, centreZ, true, c.engineMemoryMB));
  if (state.fusionEngine == nullptr || state.fusionEngine->ErrorCode() != 0) {
    std::printf("Fusion engine could not be created.\n");
    state.fusionEngine.reset();
    return false;
  }
  std::printf("Depth range : %d - %d mm.\n", c.depthMin, c.depthMax);
  MergerMT& engine = *state.fusionEngine;
  engine.SetWorkerThreadNum(c.workerThreadNum);
  // The point spacing is the pitch the volume is built with: at 1280x720 the
  // scan device narrows it after Init, and the volume's splats must follow.
  engine.Set3DDataCharacteristics(c.volumePitch, c.dataNoise);
  engine.SetSearchRanges(c.icpSearchRange);
  engine.SetICPMinimalMatchedPoints(kEngineIcpMinMatched);
  engine.SetViewingParams(state.currentPreviewScale, c.width, c.height, c.width / 2, c.height / 2);
  engine.SetColorSpreadRange(c.colorSpreadRange / c.volumePitch);
  return true;
}

enum class IcpOutcome { kDone, kStandingStill };

// Refines c.pose against the volume; stops at a zero error, on convergence,
// after 16 steps or when a step fails.
IcpOutcome TrackFrame(ScanState& state, ScannerProcessContext& c, ScanFrameStats* stats) {
  MergerMT& engine = *state.fusionEngine;
  float range = c.icpSearchRange;
  double previousError = 0.0;
  for (int steps = 0;;) {
    engine.SetSearchRanges(range);
    std::memcpy(c.previousPose, c.pose, sizeof(c.pose));
    const bool ok =
        engine.UpdateXformMatrix(c.previousPose, c.pose, &state.lastIcpError, &state.lastMatchedCount);
    ++steps;
    stats->icpSteps = steps;
    const double e = state.lastIcpError;
    if (e == 0.0) return IcpOutcome::kDone;
    const double change = std::fabs(previousError - e) / e;
    previousError = e;
    if (e <= c.noMotionError && c.icpStepCount >= kStandingStillStepCount) {
      c.icpStepCount = kStandingStillStepCount;
      return IcpOutcome::kStandingStill;
    }
    ++c.icpStepCount;
    if (change <= kIcpConvergedChange || steps > kIcpMaxExtraSteps) return IcpOutcome::kDone;
    range = std::fmin(c.icpSearchRange, static_cast<float>(kIcpRangePerError * e));
    if (!ok) return IcpOutcome::kDone;
  }
}

// Tints every 16th frame point, as the tracked pose places it, into the
// preview.
void OverlayFrame(MergerMT& engine, const ScannerProcessContext& c, float scale, unsigned char* preview) {
  double inverse[12], rel[12];
  InverseTransform34(c.previewPose, inverse);
  MultiplyTransform34(inverse, c.pose, rel);
  int count1 = 0, count2 = 0, count3 = 0;
  const float* points = engine.GetPointBuffer(&count1, &count2, &count3);
  const float halfW = static_cast<float>(c.width / 2), halfH = static_cast<float>(c.height / 2);
  for (int i = 0; i < count1; i += kOverlayPointStep) {
    const float* p = points + 3 * i;
    const float x = static_cast<float>(rel[0] * p[0] + rel[1] * p[1] + rel[2] * p[2] + rel[3]);
    const float y = static_cast<float>(rel[4] * p[0] + rel[5] * p[1] + rel[6] * p[2] + rel[7]);
    const float uf = halfW - x / scale, vf = halfH - y / scale;
    // Far-off or non-finite points cannot land in the image.
    if (!(uf > 1.0f && uf < static_cast<float>(c.width) && vf > 1.0f && vf < static_cast<float>(c.height)))
      continue;
    const int u = static_cast<int>(uf), v = static_cast<int>(vf);
    if (u <= 1 || v <= 1) continue;
    unsigned char* px = preview + (static_cast<size_t>(v) * c.width + u) * 3;
    px[0] = static_cast<unsigned char>(px[0] * kOverlayKeep);
    px[1] = static_cast<unsigned char>(px[1] * kOverlayKeep);
    px[2] = static_cast<unsigned char>(px[2] * kOverlayKeep + kOverlayRed);
  }
}

// Adapts the preview scale to the fused data (widening at once, narrowing
// slowly), ray-casts the model and overlays the frame.
void DrawPreview(ScanState& state, ScannerProcessContext& c, unsigned char* previewOut) {
  MergerMT& engine = *state.fusionEngine;
  const float fitted = FitPreviewScale(c.previewPose, &engine, c.width, c.height);
  state.currentPreviewScale = AdaptPreviewScale(state.currentPreviewScale, fitted);
  engine.SetViewingParams(state.currentPreviewScale, c.width, c.height, c.width / 2, c.height / 2);
  engine.OrthographicView(c.previewPose, true, nullptr, nullptr, c.previewImage.data());
  if (previewOut == nullptr) return;
  std::memcpy(previewOut, c.previewImage.data(), c.previewImage.size());
  OverlayFrame(engine, c, state.currentPreviewScale, previewOut);
}

}  // namespace

namespace ulvo {

bool ScannerProcess::ScanData(unsigned char* colour, float* points, int width, int height,
                              unsigned char* previewOut) {
  auto* c = static_cast<ScannerProcessContext*>(context);
  ScanState& state = TheScanState();
  // A frame of another size than Init's would overrun the work buffers and
  // the preview.
  if (c == nullptr || points == nullptr || width != c->width || height != c->height ||
      width != state.bufferWidth || height != state.bufferHeight) {
    return false;
  }
  ScanFrameStats& stats = state.lastFrame;
  stats = ScanFrameStats();
  return GuardedCall("ScannerProcess::ScanData", false, [&] {
    Clock::time_point start = Clock::now();
    const int t =
        TriangulatePointGrid(points, state.triangleBuffer.data(), width, height, c->depthMin, c->depthMax);
    stats.gridTriangles = t;
    if (t == 0) return true;
    int n = width * height;
    CompactGridMesh(state.vertexIndexMap.data(), &n, points, colour, t, state.triangleBuffer.data());
    const std::unique_ptr<TriangleMesh> mesh =
        BuildFrameMesh(points, colour, n, state.triangleBuffer.data(), t, c->averagingPasses,
                       c->erosionPasses, &stats.isolatedVertices);
    int fused = 0, fusedTriangles = 0;
    float* vertices = reinterpret_cast<float*>(mesh->GetVertexBuffer(&fused));
    mesh->GetTriangleBuffer(&fusedTriangles);
    float* normals = reinterpret_cast<float*>(mesh->GetNormalBuffer());
    unsigned char* colours = reinterpret_cast<unsigned char*>(mesh->GetColorBuffer());
    stats.fusedVertices = fused;
    stats.meshingMs = MsSince(start);

    bool tracked = true;
    if (!state.scanStarted) {
      // An empty first frame would start a scan whose empty volume rejects
      // every later frame.
      if (fused == 0 || fusedTriangles == 0) return true;
      if (!StartFusion(state, *c)) return false;
      c->previewImage.resize(static_cast<size_t>(width) * height * 3);
      std::memcpy(c->pose, kIdentityPose, sizeof(c->pose));
      std::memcpy(c->previousPose, kIdentityPose, sizeof(c->previousPose));
      start = Clock::now();
      state.fusionEngine->ResetVolume();
      state.fusionEngine->AssignPointAndNormal(vertices, normals, colours, fused);
      tracked = state.fusionEngine->UpdateVolume(c->pose);
      stats.integrationMs += MsSince(start);
      state.scanStarted = true;
      std::printf("------------First scan end------------\n");
    }
    MergerMT& engine = *state.fusionEngine;
    std::memcpy(c->backupPose, c->pose, sizeof(c->pose));
    engine.AssignPointAndNormal(vertices, normals, colours, fused);
    if (tracked) {
      start = Clock::now();
      const IcpOutcome outcome = TrackFrame(state, *c, &stats);
      stats.icpMs = MsSince(start);
      if (outcome == IcpOutcome::kStandingStill) return true;
    }
    if (state.lastIcpError > c->icpMaxError || state.lastMatchedCount < c->icpMinMatchedPoints) {
      std::memcpy(c->pose, c->backupPose, sizeof(c->pose));
      return false;
    }
    start = Clock::now();
    engine.UpdateVolume(c->pose);
    stats.integrationMs += MsSince(start);
    std::memcpy(c->previewPose, c->pose, sizeof(c->pose));
    start = Clock::now();
    DrawPreview(state, *c, previewOut);
    stats.previewMs = MsSince(start);
    stats.accepted = true;
    return true;
  });
}

}  // namespace ulvo
