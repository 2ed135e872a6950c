/*
 * Runs the fusion engine's worker threads and the tables that split their work. The dispatcher
 * fills a WorkerRecord and sets its startEvent; RunWorker wakes, runs the job on whichever volume
 * the context holds, then sets doneEvent. Ray-cast workers share rowsLeft in the context and take
 * bands from it under rowMutex. Workers are started and stopped at the top of the workers array,
 * and the context's destructor stops all of them.
 */
#include "reconstruction/fusion/worker_pool.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <system_error>

#include "reconstruction/fusion/merger_mt_context.h"

namespace {

// Pauses between polls of a spinning wait; yields to the other hyperthread.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Polls between clock reads and yields of a spinning wait (a few
// microseconds).
constexpr int kPollsPerYield = 64;

}  // namespace

bool Event::Spin(int microseconds) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
  // Polls start at 1, so the clock is read and the core yielded only on every 64th poll (64, 128,
  // ...).
  for (int polls = 1;; ++polls) {
    if (signalled_.load(std::memory_order_acquire)) return true;
    if (polls % kPollsPerYield != 0) {
      CpuRelax();
      continue;
    }
    if (std::chrono::steady_clock::now() >= end) return false;
    // With more workers than cores a spinning waiter would hold a core a
    // running worker needs.
    std::this_thread::yield();
  }
}

// Example: 10 points, 2 workers give d = 2; pass 0 takes [0,2) and [4,6), pass 1 takes [2,4) and
// [6,10). With fewer points than 2 workers, d = 0 and the last worker's pass-1 chunk takes every
// point.
PointChunk IntegrationChunk(int pointCount, int workers, int pass, int worker) {
  const int d = pointCount / (2 * workers);
  const int start = (pass == 0 ? 0 : d) + 2 * d * worker;
  if (pass == 1 && worker == workers - 1) return {start, pointCount - start};
  return {start, std::min(d, pointCount - start)};
}

// Example: 10 points, 3 workers give c = 3: [0,3), [3,6) and [6,10).
PointChunk TrackingChunk(int pointCount, int workers, int worker) {
  const int c = pointCount / workers;
  return {c * worker, worker == workers - 1 ? pointCount - c * (workers - 1) : c};
}

int PreviewRowsPerTake(int height, int workers) { return std::max(1, height / workers); }

int FullTraceRowsPerTake(int height, int workers) {
  return std::min(PreviewRowsPerTake(height, workers), kFullTraceTakeRows);
}

RowTake TakePreviewRows(int rowsLeft, int rowsPerTake) {
  // Example: 10 rows left, 4 per take give rows 6..9, then 2..5, then the 2 rows 0..1.
  if (rowsLeft - rowsPerTake >= 0) return {rowsLeft - rowsPerTake, rowsPerTake, rowsLeft - rowsPerTake};
  return {0, rowsLeft, 0};
}

namespace {

// Ray-casts preview bands, taking them from the top down under rowMutex
// until none are left.
template <typename Volume>
void RayCastBands(MergerMTContext* ctx, Volume& volume, const WorkerRecord& w) {
  std::unique_lock<std::mutex> lock(ctx->rowMutex);
  while (ctx->rowsLeft != 0) {
    const RowTake take = TakePreviewRows(ctx->rowsLeft, ctx->rowsPerTake);
    ctx->rowsLeft = take.rowsLeft;
    // The band is traced without the lock, so other workers can take bands meanwhile; the lock is
    // retaken before rowsLeft is read again.
    lock.unlock();
    // Spans are passed only when formed and long enough to cover the whole band; otherwise nullptr
    // goes in their place.
    const bool formed =
        ctx->previewSpansFormed && ctx->previewSpans.size() >= static_cast<size_t>(take.first) + take.count;
    volume.RayCastRows(static_cast<const double*>(w.pointerA), take.first, take.count, w.count != 0,
                       static_cast<float*>(const_cast<void*>(w.pointerB)),
                       static_cast<uint8_t*>(const_cast<void*>(w.pointerC)),
                       static_cast<uint8_t*>(const_cast<void*>(w.pointerD)),
                       formed ? ctx->previewSpans.data() + take.first : nullptr);
    lock.lock();
  }
}

}  // namespace

void RunWorker(WorkerRecord* w) {
  MergerMTContext* ctx = w->owner;
  for (;;) {
    w->startEvent.Wait(kWorkerSpinMicroseconds);
    // Reset before the job runs, so the next Wait lasts until the dispatcher sets the event again.
    w->startEvent.Reset();
    if (w->job == JobQuit) return;
    // With no usable volume the job is skipped, but doneEvent is still set below, so the
    // dispatcher's wait ends.
    ctx->WithVolume([&](auto& volume) {
      switch (w->job) {
        case JobIntegrate:
          w->integrated =
              volume.Integrate(static_cast<const double*>(w->pointerA),
                               static_cast<const float*>(w->pointerB), static_cast<const float*>(w->pointerC),
                               static_cast<const uint8_t*>(w->pointerD), w->count, &w->limits);
          break;
        case JobTrack:
          volume.AccumulateIcp(static_cast<const float*>(w->pointerA), static_cast<const float*>(w->pointerB),
                               w->count, &w->icp);
          break;
        case JobRayCast:
          RayCastBands(ctx, volume, *w);
          break;
        default:
          break;
      }
    });
    // Set after the job, so the results written above are published to the dispatcher that sees
    // it.
    w->doneEvent.Set();
  }
}

bool StartWorker(MergerMTContext* ctx) {
  if (ctx->workerCount >= kMaxWorkers) return false;
  WorkerRecord& w = ctx->workers[ctx->workerCount];
  w.startEvent.Reset();
  w.doneEvent.Reset();
  w.owner = ctx;  // before the thread starts, so the worker always finds it
  try {
    // On failure workerCount is not raised, so the record stays outside the live range.
    w.thread = std::thread(RunWorker, &w);
  } catch (const std::system_error&) {
    std::printf("Fusion engine: cannot start worker thread %d\n", ctx->workerCount);
    return false;
  }
  ++ctx->workerCount;
  return true;
}

bool StopWorker(MergerMTContext* ctx) {
  if (ctx->workerCount == 0) return false;
  WorkerRecord& w = ctx->workers[ctx->workerCount - 1];
  // The job is written before the set publishes it, so the woken worker reads JobQuit and returns;
  // join then waits for its exit.
  w.job = JobQuit;
  w.startEvent.Set();
  w.thread.join();
  --ctx->workerCount;
  return true;
}

MergerMTContext::~MergerMTContext() {
  // Workers are stopped one at a time from the highest index, each joined before the records are
  // destroyed.
  while (StopWorker(this)) {
  }
}
