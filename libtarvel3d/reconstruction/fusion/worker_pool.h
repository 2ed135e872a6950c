#pragma once

// The fusion engine's worker pool: manual-reset events, the per-worker
// records, and the chunk tables that split a frame or a preview over the
// workers. The tables are pure functions so the split can be checked alone.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "reconstruction/fusion/grain_volume.h"

constexpr int kMaxWorkers = 32;

// Spin budgets of the events' waits, before a waiter blocks. A worker keeps
// spinning between the jobs of one frame (the two integration passes, the ICP
// steps, the preview follow each other within microseconds), so it stays on
// its core: a blocked worker woken together with another is sometimes queued
// behind it on one core while the other core idles. The dispatcher, which
// shares the cores with the workers, spins only briefly.
constexpr int kWorkerSpinMicroseconds = 1000;
constexpr int kDispatcherSpinMicroseconds = 50;

// A manual-reset event: stays signalled until Reset. Wait spins on the flag
// (yielding the core to any other runnable thread) for its budget, then
// blocks; Set takes the mutex only when a waiter blocks.
class Event {
 public:
  void Set() {
    signalled_.store(true, std::memory_order_seq_cst);
    if (sleepers_.load(std::memory_order_seq_cst) > 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      changed_.notify_all();
    }
  }
  void Reset() { signalled_.store(false, std::memory_order_release); }
  void Wait(int spinMicroseconds) {
    if (Spin(spinMicroseconds)) return;
    std::unique_lock<std::mutex> lock(mutex_);
    // The count is raised before the flag is tested again (both sequentially
    // consistent), so a Set either sees the sleeper or is seen by it.
    sleepers_.fetch_add(1, std::memory_order_seq_cst);
    changed_.wait(lock, [this] { return signalled_.load(std::memory_order_seq_cst); });
    sleepers_.fetch_sub(1, std::memory_order_relaxed);
  }

 private:
  bool Spin(int microseconds) const;

  // Set and reset by the dispatcher or the worker, read by the waiter; the
  // set publishes the job or the results written before it.
  alignas(64) std::atomic<bool> signalled_{false};
  std::atomic<int> sleepers_{0};  // waiters blocked on changed_, under mutex_
  std::mutex mutex_;              // only orders a blocking wait against Set
  std::condition_variable changed_;
};

enum WorkerJob : int { JobQuit = 0, JobIntegrate = 3, JobTrack = 4, JobRayCast = 5 };

struct MergerMTContext;

// One worker's job and results. The dispatcher writes the job fields before
// setting startEvent and reads the results after doneEvent; the worker does
// the reverse. Setting an event publishes what was written before it to
// the thread that sees it set.
struct alignas(64) WorkerRecord {
  std::thread thread;
  Event startEvent;
  Event doneEvent;
  int job = JobQuit;
  MergerMTContext* owner = nullptr;
  int count = 0;                   // chunk points; for JobRayCast the full-trace flag
  const void* pointerA = nullptr;  // pose
  const void* pointerB = nullptr;  // chunk points (integrate), or depth output (ray-cast)
  const void* pointerC = nullptr;  // chunk normals, or shade output
  const void* pointerD = nullptr;  // chunk colours, or colour output
  IcpChunkSums icp{};              // JobTrack result
  DataLimits limits;               // JobIntegrate: this worker's share of the data limits
  bool integrated = true;          // JobIntegrate: false when the grain pool ran full
};

// A run of points [start, start + count); count < 1 means no work.
struct PointChunk {
  int start;
  int count;
};

// Integration runs in two passes so that chunks integrated at the same time
// are never neighbours in the point order: pass 0 takes the even chunks of
// size n / (2 workers), pass 1 the odd ones, the last worker's pass-1 chunk
// running to the end of the points.
PointChunk IntegrationChunk(int pointCount, int workers, int pass, int worker);

// ICP accumulation splits the points into workers chunks of n / workers; the
// last worker takes the rest.
PointChunk TrackingChunk(int pointCount, int workers, int worker);

// Preview rows a worker takes at once: height / workers, at least one, so the
// hand-out always ends.
int PreviewRowsPerTake(int height, int workers);

// Rows per take of the full trace. Its pixels do not depend on how the rows
// are cut into bands, so small takes keep every worker busy to the end of
// the image whatever part of it holds the object: the rows of
// PreviewRowsPerTake, at most kFullTraceTakeRows.
constexpr int kFullTraceTakeRows = 8;
int FullTraceRowsPerTake(int height, int workers);

// One take from the top of the rows left: the rowsPerTake rows below
// rowsLeft, or all that remain starting at row 0.
struct RowTake {
  int first;
  int count;
  int rowsLeft;  // after the take
};
RowTake TakePreviewRows(int rowsLeft, int rowsPerTake);
