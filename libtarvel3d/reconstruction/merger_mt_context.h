#pragma once

// The private record behind MergerMT.

#include <memory>
#include <mutex>

#include "reconstruction/grain_volume.h"
#include "reconstruction/worker_pool.h"

struct MergerMTContext {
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
  for (int i = 0; i < ctx->workerCount; ++i) ctx->workers[i].doneEvent.Wait();
  for (int i = 0; i < ctx->workerCount; ++i) ctx->workers[i].doneEvent.Reset();
}
