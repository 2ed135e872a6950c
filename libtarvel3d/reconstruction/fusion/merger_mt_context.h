#pragma once

// The private record behind MergerMT.

#include <memory>
#include <mutex>
#include <vector>

#include "reconstruction/fusion/grain_volume.h"
#include "reconstruction/fusion/worker_pool.h"

struct MergerMTContext {
  MergerMTContext() = default;
  MergerMTContext(const MergerMTContext&) = delete;
  MergerMTContext& operator=(const MergerMTContext&) = delete;
  // Stops every worker, last first, before the volume goes.
  ~MergerMTContext();

  WorkerRecord workers[kMaxWorkers];
  int workerCount = 0;  // live workers 0 .. workerCount-1; changed only by the driving thread
  // Guards rowsLeft while the workers ray-cast; rowsPerTake is set by the
  // driving thread before the workers are woken.
  std::mutex rowMutex;
  unsigned errorCode = 0;
  std::unique_ptr<GrainVolume> greyVolume;  // exactly one of the two is set
  std::unique_ptr<ColorGrainVolume> colorVolume;
  int rowsLeft = 0;  // guarded by rowMutex
  int rowsPerTake = 1;
  // The running ray-cast's footprint of every preview row (when formed),
  // written by the driving thread before the workers are woken, then only
  // read by them.
  std::vector<RowSpan> previewSpans;
  bool previewSpansFormed = false;
  float* points = nullptr;  // borrowed frame
  float* normals = nullptr;
  unsigned char* colors = nullptr;
  int pointCount1 = 0, pointCount2 = 0, pointCount3 = 0;
  int previewWidth = 0, previewHeight = 0;
  int icpMinMatched = 100;

  // Calls f with the volume, whichever variant it is; false when there is
  // none or it has no storage.
  template <typename F>
  bool WithVolume(F&& f) {
    if (colorVolume && colorVolume->Usable()) return f(*colorVolume), true;
    if (greyVolume && greyVolume->Usable()) return f(*greyVolume), true;
    return false;
  }
};

// Starts one more worker; false (nothing changed) when 32 run or the thread
// cannot be started.
bool StartWorker(MergerMTContext* ctx);
// Stops the most recently started worker and waits for its thread; false
// when none runs.
bool StopWorker(MergerMTContext* ctx);

// Integrates the borrowed frame under pose on the workers: the even chunks,
// then the odd ones. False when no worker runs or the grain pool ran full.
bool IntegrateFrame(MergerMTContext* ctx, const double pose[12]);

// One ICP step from pose on the workers: the chunks' sums are left in the
// worker records, their total written to *matched (when not null). With at
// least icpMinMatched matches also *meanError (mm) and newPose (unchanged
// when the system is unusable), and true.
bool TrackFrame(MergerMTContext* ctx, const double pose[12], double newPose[12], double* meanError,
                int* matched);

// The worker thread's loop over its record's jobs.
void RunWorker(WorkerRecord* record);

// Wakes every live worker whose job prepare(index, record) set up (prepare
// returns false for a worker with nothing to do: its done event is set in its
// place), then waits for all of them and resets their done events.
template <typename Prepare>
void DispatchToWorkers(MergerMTContext* ctx, Prepare&& prepare) {
  for (int i = 0; i < ctx->workerCount; ++i) {
    WorkerRecord& w = ctx->workers[i];
    if (prepare(i, w))
      w.startEvent.Set();
    else
      w.doneEvent.Set();
  }
  for (int i = 0; i < ctx->workerCount; ++i) ctx->workers[i].doneEvent.Wait(kDispatcherSpinMicroseconds);
  for (int i = 0; i < ctx->workerCount; ++i) ctx->workers[i].doneEvent.Reset();
}
