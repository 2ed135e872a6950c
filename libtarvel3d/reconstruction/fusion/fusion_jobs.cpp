// The fusion engine's per-frame parallel operations: the two-pass
// integration and the ICP step, each split into chunks over the workers.

#include "reconstruction/fusion/merger_mt_context.h"

bool IntegrateFrame(MergerMTContext* ctx, const double pose[12]) {
  // Without workers nothing is integrated and the call fails.
  if (ctx->workerCount == 0) return false;
  const int workers = ctx->workerCount;
  const int n = ctx->pointCount3;
  const bool colour = ctx->colorVolume != nullptr;
  for (int i = 0; i < workers; ++i) {
    // Each worker starts the frame with an empty box and a success flag its jobs can clear.
    ctx->workers[i].limits = DataLimits();
    ctx->workers[i].integrated = true;
  }
  // Two dispatches, with IntegrationChunk choosing each worker's share per pass; an empty share
  // leaves the worker's record unset.
  for (int pass = 0; pass < 2; ++pass) {
    DispatchToWorkers(ctx, [&](int i, WorkerRecord& w) {
      const PointChunk chunk = IntegrationChunk(n, workers, pass, i);
      if (chunk.count < 1) return false;
      w.job = JobIntegrate;
      w.count = chunk.count;
      w.pointerA = pose;
      w.pointerB = ctx->points + 3 * static_cast<size_t>(chunk.start);
      w.pointerC = ctx->normals + 3 * static_cast<size_t>(chunk.start);
      w.pointerD = colour && ctx->colors ? ctx->colors + 3 * static_cast<size_t>(chunk.start) : nullptr;
      return true;
    });
  }
  bool ok = true;
  // Per-worker boxes reach the volume only after both passes; any failed worker makes the result
  // false.
  ctx->WithVolume([&](auto& volume) {
    for (int i = 0; i < workers; ++i) {
      volume.dataLimits.Merge(ctx->workers[i].limits);
      ok = ok && ctx->workers[i].integrated;
    }
  });
  return ok;
}

bool TrackFrame(MergerMTContext* ctx, const double pose[12], double newPose[12], double* meanError,
                int* matched) {
  if (ctx->workerCount == 0) return false;
  const int workers = ctx->workerCount;
  const int n = ctx->pointCount2;
  if (!ctx->WithVolume([&](auto& volume) { volume.SetTrackingPose(pose); })) return false;
  DispatchToWorkers(ctx, [&](int i, WorkerRecord& w) {
    const PointChunk chunk = TrackingChunk(n, workers, i);
    w.job = JobTrack;
    w.count = chunk.count;
    w.pointerA = ctx->points + 3 * static_cast<size_t>(chunk.start);
    w.pointerB = ctx->normals + 3 * static_cast<size_t>(chunk.start);
    return true;
  });

  double matrix[36] = {0}, vector[6] = {0}, residualSum = 0.0;
  int matchedSum = 0;
  for (int i = 0; i < workers; ++i) {
    const IcpChunkSums& s = ctx->workers[i].icp;
    // Chunks without matches add nothing; summing the rest gives the frame's normal equations.
    if (s.matched <= 0) continue;
    for (int k = 0; k < 36; ++k) matrix[k] += s.matrix[k];
    for (int k = 0; k < 6; ++k) vector[k] += s.vector[k];
    matchedSum += s.matched;
    // Weighting chunk means by matches gives the frame mean: 100 at 0.2 mm and 300 at 0.4 mm give
    // 140 / 400 = 0.35 mm.
    residualSum += s.matched * s.meanResidual;
  }
  if (matched) *matched = matchedSum;
  // The zero test keeps the division defined when the minimum is 0 or less; the match count above
  // is reported even on failure.
  if (matchedSum < ctx->icpMinMatched || matchedSum == 0) return false;
  if (meanError) *meanError = residualSum / matchedSum;
  ctx->WithVolume([&](auto& volume) { volume.SolveIcp(matrix, vector, newPose); });
  return true;
}
