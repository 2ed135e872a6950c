// CCCoreLib calls the adapters from its worker threads during the distance
// computation and ICP. These runs are sized for ThreadSanitizer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

#include "comparison/cc_generic_cloud.h"
#include "comparison/cc_generic_mesh.h"
#include "comparison/cccorelib.h"
#include "comparison/comparison_loading.h"

namespace {

using comparison_test::LoadedComparison;
using comparison_test::MakeMesh;

// Notes which threads write distances into the cloud.
class ThreadNotingCloud : public ulvo::ULVOccGenericCloud {
 public:
  using ULVOccGenericCloud::ULVOccGenericCloud;
  // Records the calling thread before delegating, so the test can check whether CCCoreLib spread
  // the per-point distance writes over more than one worker; the base class still stores the
  // value.
  void setPointScalarValue(unsigned index, ScalarType value) override {
    {
      // The inner braces drop the lock before the base write, so the mutex guards only the set and
      // the distance writes themselves stay unserialised.
      std::lock_guard<std::mutex> lock(threadsMutex);
      threads.insert(std::this_thread::get_id());
    }
    ULVOccGenericCloud::setPointScalarValue(index, value);
  }
  // Written by CCCoreLib's workers, read by the test after the computation.
  std::mutex threadsMutex;
  std::set<std::thread::id> threads;
};

// The same cloud and reference are measured twice, first with up to 4 threads and then on one, and
// the two distance fields must match exactly, element by element.
TEST(ThreadedDistances, RunOnSeveralThreadsWithTheSameResultAsOne) {
  auto referenceSource = MakeMesh(comparison_test::Sphere(10, 4));
  auto comparedSource = MakeMesh(comparison_test::Sphere(9, 3, {0.5f, 0, 0}));
  ulvo::ULVOccGenericMesh reference(referenceSource.get());
  ulvo::ULVOccGenericMesh compared(comparedSource.get());
  ThreadNotingCloud cloud(&compared);
  CCCoreLib::DistanceComputationTools::Cloud2MeshDistanceComputationParams params;
  params.octreeLevel = 7;
  params.signedDistances = true;
  params.multiThread = true;
  params.maxThreadCount = 4;
  ASSERT_GE(CCCoreLib::DistanceComputationTools::computeCloud2MeshDistance(&cloud, &reference, params), 0);
  // Needs at least two distinct thread ids; it fails if the pool happened to run every point on a
  // single thread.
  EXPECT_GT(cloud.threads.size(), 1u);
  // The cloud wraps the compared mesh, so its distances are read back from that mesh's field; they
  // are copied here because the second run overwrites them.
  const std::vector<float> parallel(compared.DistanceField()->begin(), compared.DistanceField()->end());

  // Only the threading flag changes between the runs, so any difference in the fields comes from
  // the parallel path.
  params.multiThread = false;
  ASSERT_GE(CCCoreLib::DistanceComputationTools::computeCloud2MeshDistance(&cloud, &reference, params), 0);
  const std::vector<float> single(compared.DistanceField()->begin(), compared.DistanceField()->end());
  EXPECT_EQ(parallel, single);
}

// Runs the comparison's own distance path on an 8-radius sphere against a 10-radius one and only
// checks that the logged mean distance starts with a minus sign.
TEST(ThreadedDistances, ThroughTheComparison) {
  LoadedComparison loaded(comparison_test::Sphere(10, 4), comparison_test::Sphere(8, 3));
  ASSERT_TRUE(loaded.ok);
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(loaded.comparison.ComputeMeshDistances(true));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, ::testing::HasSubstr("[ComputeDistances] Mean distance = -"));
}

// Without retriangulation CCCoreLib's ICP threads read the reference adapter.
TEST(ThreadedRegistration, ReadsTheReferenceAdapterFromSeveralThreads) {
  const comparison_test::MeshData reference = comparison_test::BumpySurface(40, 20);
  const double T[3] = {0.3, 0.2, -0.2};
  LoadedComparison loaded(reference,
                          comparison_test::Moved(reference, comparison_test::Rotation(0, 0, 1, 0.02), T));
  ASSERT_TRUE(loaded.ok);
  ::testing::internal::CaptureStdout();
  // Stdout is captured only to keep the run quiet; the next line discards it.
  EXPECT_TRUE(loaded.comparison.Register(1e-5f, 5000, false));
  ::testing::internal::GetCapturedStdout();
}

}  // namespace
