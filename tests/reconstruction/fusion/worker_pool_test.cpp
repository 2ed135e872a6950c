#include "reconstruction/fusion/worker_pool.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "reconstruction/fusion/engine_fixtures.h"

namespace {

using engine_test::MakeEngine;

TEST(ChunkTables, IntegrationRunsEvenChunksThenOddChunks) {
  const struct {
    int points, workers, pass, worker, start, count;
  } cases[] = {
      // 4 workers, 1000 points: chunks of 125.
      {1000, 4, 0, 0, 0, 125},
      {1000, 4, 0, 1, 250, 125},
      {1000, 4, 0, 3, 750, 125},
      {1000, 4, 1, 0, 125, 125},
      {1000, 4, 1, 2, 625, 125},
      {1000, 4, 1, 3, 875, 125},
      // 1003 points: the last odd chunk runs to the end.
      {1003, 4, 0, 3, 750, 125},
      {1003, 4, 1, 3, 875, 128},
      // 5 points: every even chunk is empty, the last worker takes all five.
      {5, 4, 0, 0, 0, 0},
      {5, 4, 0, 3, 0, 0},
      {5, 4, 1, 0, 0, 0},
      {5, 4, 1, 3, 0, 5},
      // One worker: two halves.
      {7, 1, 0, 0, 0, 3},
      {7, 1, 1, 0, 3, 4},
      {0, 3, 1, 2, 0, 0},
  };
  for (const auto& c : cases) {
    const PointChunk chunk = IntegrationChunk(c.points, c.workers, c.pass, c.worker);
    EXPECT_EQ(chunk.start, c.start) << c.points << " points, pass " << c.pass << ", worker " << c.worker;
    EXPECT_EQ(chunk.count, c.count) << c.points << " points, pass " << c.pass << ", worker " << c.worker;
  }
}

TEST(ChunkTables, IntegrationCoversEveryPointOnceAndNeverRunsNeighboursTogether) {
  for (int workers = 1; workers <= 32; ++workers)
    for (int points : {0, 1, 5, 63, 64, 65, 1000, 1003, 307200}) {
      std::vector<int> seen(points, 0);
      for (int pass = 0; pass < 2; ++pass) {
        int previousEnd = -1;
        for (int w = 0; w < workers; ++w) {
          const PointChunk c = IntegrationChunk(points, workers, pass, w);
          if (c.count < 1) continue;
          // Chunks of one pass are separated by at least one point.
          if (previousEnd >= 0) {
            EXPECT_GT(c.start, previousEnd) << workers << " workers, " << points << " points";
          }
          for (int i = c.start; i < c.start + c.count; ++i) ++seen[i];
          previousEnd = c.start + c.count;
        }
      }
      for (int i = 0; i < points; ++i) ASSERT_EQ(seen[i], 1) << workers << " workers, point " << i;
    }
}

TEST(ChunkTables, TrackingSplitsEvenlyWithTheRestToTheLast) {
  const int expected[4] = {250, 250, 250, 253};
  for (int w = 0; w < 4; ++w) {
    const PointChunk c = TrackingChunk(1003, 4, w);
    EXPECT_EQ(c.start, 250 * w);
    EXPECT_EQ(c.count, expected[w]);
  }
}

TEST(ChunkTables, PreviewRowsAreHandedOutFromTheTop) {
  EXPECT_EQ(PreviewRowsPerTake(480, 4), 120);
  const RowTake first = TakePreviewRows(480, 120);
  EXPECT_EQ(first.first, 360);
  EXPECT_EQ(first.count, 120);
  EXPECT_EQ(first.rowsLeft, 360);
  const RowTake rest = TakePreviewRows(50, 120);
  EXPECT_EQ(rest.first, 0);
  EXPECT_EQ(rest.count, 50);
  EXPECT_EQ(rest.rowsLeft, 0);
}

TEST(ChunkTables, FewerRowsThanWorkersStillEnds) {
  for (int workers = 1; workers <= 32; ++workers)
    for (int height : {1, 3, 7, 31, 480, 720}) {
      int left = height, takes = 0, covered = 0;
      const int perTake = PreviewRowsPerTake(height, workers);
      while (left != 0 && takes <= height) {
        const RowTake t = TakePreviewRows(left, perTake);
        EXPECT_EQ(t.first + t.count, left);
        covered += t.count;
        left = t.rowsLeft;
        ++takes;
      }
      EXPECT_EQ(left, 0) << height << " rows, " << workers << " workers";
      EXPECT_EQ(covered, height);
    }
}

TEST(ChunkTables, FullTraceTakesSmallBandsAndStillEnds) {
  EXPECT_EQ(FullTraceRowsPerTake(480, 2), kFullTraceTakeRows);
  EXPECT_EQ(FullTraceRowsPerTake(12, 4), 3);  // never more than the coarse band
  EXPECT_EQ(FullTraceRowsPerTake(3, 7), 1);
  for (int workers : {1, 2, 3, 32})
    for (int height : {1, 5, 479, 720}) {
      int left = height, covered = 0;
      const int perTake = FullTraceRowsPerTake(height, workers);
      while (left != 0) {
        const RowTake t = TakePreviewRows(left, perTake);
        ASSERT_GE(t.count, 1);
        covered += t.count;
        left = t.rowsLeft;
      }
      EXPECT_EQ(covered, height);
    }
}

// Two threads hand a token back and forth through a pair of manual-reset
// events, as the dispatcher and a worker do. A lost wake-up hangs the test;
// a missing order between Set and Wait shows as a wrong count.
TEST(WorkerPool, EventsHandOverWithoutLostWakeUps) {
  for (int spin : {0, 1, kWorkerSpinMicroseconds}) {
    Event start, done;
    int value = 0;  // written by one side before Set, read by the other after Wait
    constexpr int kRounds = 20000;
    std::thread worker([&] {
      for (int i = 0; i < kRounds; ++i) {
        start.Wait(spin);
        start.Reset();
        ++value;
        done.Set();
      }
    });
    for (int i = 0; i < kRounds; ++i) {
      ASSERT_EQ(value, i);
      start.Set();
      done.Wait(spin);
      done.Reset();
    }
    worker.join();
    EXPECT_EQ(value, kRounds) << spin;
  }
}

int ThreadsOfThisProcess() {
  int n = 0;
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return -1;
  while (dirent* e = readdir(dir))
    if (e->d_name[0] != '.') ++n;
  closedir(dir);
  return n;
}

TEST(WorkerPool, WorkerCountIsClampedAndReported) {
  // Sanitizer runtimes start a helper thread of their own with the first
  // thread the program makes; let that happen before counting.
  std::thread([] {}).join();
  const int before = ThreadsOfThisProcess();
  auto engine = std::make_unique<MergerMT>(1.0f, 64, 64, 64, 0, 0, 0, true, 16);
  EXPECT_EQ(engine->ErrorCode(), 0u);
  EXPECT_EQ(ThreadsOfThisProcess(), before + 1);  // one worker from the start
  EXPECT_TRUE(engine->SetWorkerThreadNum(4));
  EXPECT_EQ(ThreadsOfThisProcess(), before + 4);
  EXPECT_FALSE(engine->SetWorkerThreadNum(40));
  EXPECT_EQ(ThreadsOfThisProcess(), before + 32);
  EXPECT_FALSE(engine->SetWorkerThreadNum(0));
  EXPECT_EQ(ThreadsOfThisProcess(), before + 1);
  EXPECT_TRUE(engine->SetWorkerThreadNum(1));
  // The engine still works with the clamped pool.
  synthetic::PointSet set;
  set.Add(10, 10, 10, 0, 0, -1);
  engine->Set3DDataCharacteristics(1.0f, 1.0f);
  EXPECT_TRUE(engine_test::Fuse(engine.get(), set));
  engine.reset();
  EXPECT_EQ(ThreadsOfThisProcess(), before);
}

TEST(WorkerPool, ControlReportsTheGrainCounter) {
  MergerMT engine(1.0f, 64, 64, 64, 0, 0, 0, true, 64);
  int counter = -1, capacity = -1;
  EXPECT_TRUE(engine.Control(1, &counter, &capacity));
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(capacity, 74);
  EXPECT_FALSE(engine.Control(2, &counter, &capacity));
}

TEST(WorkerPool, PointBufferIsBorrowed) {
  auto engine = MakeEngine(2);
  float points[6] = {1, 2, 3, 4, 5, 6}, normals[6] = {0};
  engine->AssignPointAndNormal(points, normals, nullptr, 2);
  int a = 0, b = 0, c = 0;
  EXPECT_EQ(engine->GetPointBuffer(&a, &b, &c), points);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 2);
}

TEST(WorkerPool, UnusableVolumeIsAConstructionError) {
  MergerMT engine(1.0f, 16, 64, 64, 0, 0, 0, true, 16);
  EXPECT_EQ(engine.ErrorCode(), 1u);
  int v = 5, t = 5;
  EXPECT_FALSE(engine.ConstructTriangleMesh(nullptr, nullptr, 10, &v, nullptr, 10, &t));
  EXPECT_EQ(v, 0);
  EXPECT_EQ(t, 0);
}

}  // namespace
