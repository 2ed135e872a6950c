// An exception inside a scan step (memory running short) stops at the
// scanner's boundary: the step gives its failure result and prints one line
// naming it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/allocation_failure.h"
#include "tarvel3d/mesh_api.h"
#include "tarvel3d/scanner_process.h"
#include "tarvel3d/triangle_mesh.h"
#include "turntable_renderer.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr std::size_t kEveryAllocation = 1;
// Larger than any allocation of Init but its work buffers (some MB).
constexpr std::size_t kWorkBufferBytes = 1 << 20;

// Renders turntable frame f as ScanData takes it.
std::vector<float> FramePoints(const turntable::TurntableRenderer& renderer, int f, turntable::Frame* frame) {
  renderer.Render(f, frame);
  std::vector<float> points(3 * kWidth * kHeight);
  turntable::ConvertDepthToCloud(frame->depth.data(), kWidth, kHeight, renderer.Settings().intrinsics,
                                 points.data());
  return points;
}

turntable::TurntableSettings Settings() {
  turntable::TurntableSettings s;
  s.width = kWidth;
  s.height = kHeight;
  s.intrinsics = turntable::DefaultIntrinsics(kWidth, kHeight);
  return s;
}

bool InitScanner(ulvo::ScannerProcess* scanner) {
  return scanner->Init(kWidth, kHeight, ulvo::ScannerDevice_QS10, ulvo::RangeParam_Middle, nullptr, "");
}

TEST(ScanBoundaryGuard, InitWithoutMemoryForItsWorkBuffersFailsWithOneLine) {
  ulvo::ScannerProcess scanner;
  ::testing::internal::CaptureStdout();
  bool ok = true;
  {
    ThrowOnLargeAllocations fail(kWorkBufferBytes);
    ok = InitScanner(&scanner);
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "ScannerProcess::Init failed: std::bad_alloc\n");
  EXPECT_TRUE(InitScanner(&scanner));  // and works once memory is back
}

TEST(ScanBoundaryGuard, FrameStepThatThrowsDropsTheFrameWithOneLine) {
  const turntable::TurntableRenderer renderer(turntable::BuiltInObject(), Settings());
  ulvo::ScannerProcess scanner;
  ASSERT_TRUE(InitScanner(&scanner));
  turntable::Frame frame;
  std::vector<float> points = FramePoints(renderer, 0, &frame);
  ::testing::internal::CaptureStdout();
  bool ok = true;
  {
    ThrowOnLargeAllocations fail(kEveryAllocation);
    ok = scanner.ScanData(frame.colour.data(), points.data(), kWidth, kHeight, nullptr);
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "ScannerProcess::ScanData failed: std::bad_alloc\n");
  // The next frame starts the scan as the first one would have.
  points = FramePoints(renderer, 1, &frame);
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(scanner.ScanData(frame.colour.data(), points.data(), kWidth, kHeight, nullptr));
  ::testing::internal::GetCapturedStdout();
}

TEST(ScanBoundaryGuard, FinishThatThrowsGivesNoMeshWithOneLine) {
  const turntable::TurntableRenderer renderer(turntable::BuiltInObject(), Settings());
  ulvo::ScannerProcess scanner;
  ASSERT_TRUE(InitScanner(&scanner));
  turntable::Frame frame;
  ::testing::internal::CaptureStdout();
  for (int f = 0; f < 3; ++f) {
    std::vector<float> points = FramePoints(renderer, f, &frame);
    EXPECT_TRUE(scanner.ScanData(frame.colour.data(), points.data(), kWidth, kHeight, nullptr)) << f;
  }
  ::testing::internal::GetCapturedStdout();
  ::testing::internal::CaptureStdout();
  void* mesh = &scanner;
  {
    ThrowOnLargeAllocations fail(kEveryAllocation);
    mesh = scanner.FinishScan();
  }
  EXPECT_EQ(mesh, nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Start ConstructTriangleMesh!!\nScannerProcess::FinishScan failed: std::bad_alloc\n");
}

}  // namespace
