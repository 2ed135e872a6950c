// CCCoreLib calls the adapters from its worker threads during the distance
// computation and ICP. These runs are sized for ThreadSanitizer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "comparison/cc_generic_cloud.h"
#include "comparison/cc_generic_mesh.h"
#include "comparison/cccorelib.h"
#include "comparison/comparison_loading.h"
#include "comparison/icp_iteration_limit.h"

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
constexpr bool kThreadSanitizer = true;
// Interceptor reports raised inside the uninstrumented libraries (their
// memset/memcpy on their own buffers) have no stack ThreadSanitizer can judge.
// CCCoreLib's own point clouds are compiled from its headers into this
// program, so their accesses are seen while the Qt pool hand-off that orders
// them is not; the tests never touch those clouds from their own threads.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
  return "called_from_lib:libCC_CORE_LIB.so\n"
         "called_from_lib:libQt5Core.so\n"
         "race:CCLib::PointCloudTpl<\n";
}
#else
constexpr bool kThreadSanitizer = false;
inline void __tsan_acquire(void*) {}
inline void __tsan_release(void*) {}
#endif

namespace {

using comparison_test::LoadedComparison;
using comparison_test::MakeMesh;

// Qt's thread pool hands work to its threads and back through
// synchronisation ThreadSanitizer cannot see (Qt is not instrumented). These
// two tokens stand for it: the caller releases toWorkers before CCCoreLib
// runs and acquires fromWorkers after; every adapter call on a worker acquires
// toWorkers on entry and releases fromWorkers on exit. Workers never acquire
// each other's releases, so a race between two workers is still reported.
struct PoolHandOff {
  char toWorkers = 0;
  char fromWorkers = 0;
  void Start() { __tsan_release(&toWorkers); }
  void Finish() { __tsan_acquire(&fromWorkers); }
  void Enter() { __tsan_acquire(&toWorkers); }
  void Leave() { __tsan_release(&fromWorkers); }
};

// The threads that made a kind of call.
class ThreadLog {
 public:
  void Note() const {
    std::lock_guard<std::mutex> lock(threadsMutex);
    threads.insert(std::this_thread::get_id());
  }
  size_t Count() const {
    std::lock_guard<std::mutex> lock(threadsMutex);
    return threads.size();
  }

 private:
  // Written by CCCoreLib's workers, read by the test after the computation.
  mutable std::mutex threadsMutex;
  mutable std::set<std::thread::id> threads;
};

// Also notes which threads read triangles.
class HandOffMesh : public ulvo::ULVOccGenericMesh {
 public:
  HandOffMesh(TriangleMesh* source, PoolHandOff& handOff) : ULVOccGenericMesh(source), handOff(handOff) {}
  void getTriangleVertices(unsigned index, CCVector3& A, CCVector3& B, CCVector3& C) const override {
    handOff.Enter();
    readers.Note();
    ULVOccGenericMesh::getTriangleVertices(index, A, B, C);
    handOff.Leave();
  }
  CCCoreLib::GenericTriangle* _getTriangle(unsigned index) override {
    handOff.Enter();
    CCCoreLib::GenericTriangle* triangle = ULVOccGenericMesh::_getTriangle(index);
    handOff.Leave();
    return triangle;
  }
  CCCoreLib::VerticesIndexes* getTriangleVertIndexes(unsigned index) override {
    handOff.Enter();
    CCCoreLib::VerticesIndexes* indexes = ULVOccGenericMesh::getTriangleVertIndexes(index);
    handOff.Leave();
    return indexes;
  }

  ThreadLog readers;

 private:
  PoolHandOff& handOff;
};

// Also notes which threads write distances.
class HandOffCloud : public ulvo::ULVOccGenericCloud {
 public:
  HandOffCloud(ulvo::ULVOccGenericMesh* mesh, PoolHandOff& handOff)
      : ULVOccGenericCloud(mesh), handOff(handOff) {}
  void setPointScalarValue(unsigned index, ScalarType value) override {
    handOff.Enter();
    writers.Note();
    ULVOccGenericCloud::setPointScalarValue(index, value);
    handOff.Leave();
  }
  ScalarType getPointScalarValue(unsigned index) const override {
    handOff.Enter();
    const ScalarType value = ULVOccGenericCloud::getPointScalarValue(index);
    handOff.Leave();
    return value;
  }
  const CCVector3* getPointPersistentPtr(unsigned index) const override {
    handOff.Enter();
    const CCVector3* p = ULVOccGenericCloud::getPointPersistentPtr(index);
    handOff.Leave();
    return p;
  }
  const CCVector3* getPoint(unsigned index) const override {
    handOff.Enter();
    const CCVector3* p = ULVOccGenericCloud::getPoint(index);
    handOff.Leave();
    return p;
  }
  void getPoint(unsigned index, CCVector3& P) const override {
    handOff.Enter();
    ULVOccGenericCloud::getPoint(index, P);
    handOff.Leave();
  }

  ThreadLog writers;

 private:
  PoolHandOff& handOff;
};

TEST(ThreadedDistances, RunOnSeveralThreadsWithTheSameResultAsOne) {
  PoolHandOff handOff;
  auto referenceSource = MakeMesh(comparison_test::Sphere(10, 4));
  // Enough points that the pool cannot finish before a second thread starts.
  auto comparedSource = MakeMesh(comparison_test::Sphere(9, 5, {0.5f, 0, 0}));
  HandOffMesh reference(referenceSource.get(), handOff);
  HandOffMesh compared(comparedSource.get(), handOff);
  HandOffCloud cloud(&compared, handOff);
  CCCoreLib::DistanceComputationTools::Cloud2MeshDistanceComputationParams params;
  params.octreeLevel = 7;
  params.signedDistances = true;
  params.multiThread = true;
  params.maxThreadCount = 4;
  handOff.Start();
  ASSERT_GE(CCCoreLib::DistanceComputationTools::computeCloud2MeshDistance(&cloud, &reference, params), 0);
  handOff.Finish();
  EXPECT_GT(cloud.writers.Count(), 1u);
  const std::vector<float> parallel(compared.DistanceField()->begin(), compared.DistanceField()->end());

  params.multiThread = false;
  ASSERT_GE(CCCoreLib::DistanceComputationTools::computeCloud2MeshDistance(&cloud, &reference, params), 0);
  const std::vector<float> single(compared.DistanceField()->begin(), compared.DistanceField()->end());
  EXPECT_EQ(parallel, single);
  // A sphere of 9 shifted by 0.5 inside one of 10: between 0.5 and 1.5 inside.
  for (float d : single) EXPECT_NEAR(d, -1.0f, 0.55f);
}

// The registration's iteration limit is asked for cancellation by the
// workers of the first distance computation and counts the loop's passes on
// the calling thread; the workers read the reference adapter throughout.
TEST(ThreadedRegistration, IterationLimitServesTheDistanceWorkers) {
  PoolHandOff handOff;
  const comparison_test::MeshData surface = comparison_test::RippledSurface(30, 20);
  const double T[3] = {0.6, -0.4, 0.3};
  const comparison_test::MeshData moved =
      comparison_test::Moved(surface, comparison_test::Rotation(0.3, -0.5, 1, 0.04), T);
  auto referenceSource = MakeMesh(surface);
  HandOffMesh reference(referenceSource.get(), handOff);
  HandOffCloud referenceCloud(&reference, handOff);
  // CCCoreLib's own cloud: the registration writes its distances inside the
  // library, where the hand-off tokens cannot follow them.
  CCCoreLib::PointCloud data;
  for (const Point3f& p : moved.vertices) data.addPoint(CCVector3(p.x, p.y, p.z));
  CCCoreLib::ICPRegistrationTools::Parameters params;
  params.convType = CCCoreLib::ICPRegistrationTools::MAX_ERROR_CONVERGENCE;
  params.minRMSDecrease = 1e-12;  // never reached: the limit ends the run
  params.nbMaxIterations = 20;
  params.samplingLimit = 50000;
  params.maxThreadCount = 4;
  CCCoreLib::ICPRegistrationTools::ScaledTransformation trans;
  double rms = 0;
  unsigned points = 0, iterations = 0;
  handOff.Start();
  const int code = ulvo::RegisterWithIterationLimit(&referenceCloud, &reference, &data, params, trans, rms,
                                                    points, iterations);
  handOff.Finish();
  EXPECT_EQ(code, CCCoreLib::ICPRegistrationTools::ICP_APPLY_TRANSFO);
  EXPECT_EQ(iterations, 20u);
  EXPECT_GT(reference.readers.Count(), 1u);
}

// Four threads make the calls CCCoreLib's workers make during a distance
// computation, on one pair of adapters at once.
TEST(AdaptersUnderThreads, ServeConcurrentReadersAndPerPointWriters) {
  auto referenceSource = MakeMesh(comparison_test::Sphere(10, 3));
  auto comparedSource = MakeMesh(comparison_test::Sphere(9, 3));
  ulvo::ULVOccGenericMesh reference(referenceSource.get());
  ulvo::ULVOccGenericMesh compared(comparedSource.get());
  ulvo::ULVOccGenericCloud cloud(&compared);
  constexpr unsigned kThreads = 4;
  cloud.placeIteratorAtBeginning();
  std::vector<std::thread> threads;
  std::atomic<unsigned> iterated{0};
  for (unsigned t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      CCVector3 A, B, C, bbMin, bbMax;
      for (unsigned i = 0; i < reference.size(); ++i) {
        reference.getTriangleVertices(i, A, B, C);
        ASSERT_NE(reference.getTriangleVertIndexes(i), nullptr);
      }
      for (unsigned i = t; i < cloud.size(); i += kThreads) {
        CCVector3 p;
        cloud.getPoint(i, p);
        cloud.setPointScalarValue(i, cloud.getPointPersistentPtr(i)->norm() + cloud.getPointScalarValue(i));
      }
      cloud.getBoundingBox(bbMin, bbMax);
      while (cloud.getNextPoint()) ++iterated;
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(iterated.load(), cloud.size());
  for (unsigned i = 0; i < cloud.size(); ++i) EXPECT_FLOAT_EQ(cloud.getPointScalarValue(i), 9.0f);
}

// The comparison's own 4-thread paths. Their adapters have no hand-off
// tokens, so ThreadSanitizer would see every worker access as unordered with
// the main thread; they run in the normal and ASan builds.
TEST(ThreadedDistances, ThroughTheComparison) {
  if (kThreadSanitizer) GTEST_SKIP() << "Qt's pool hand-off is invisible to ThreadSanitizer";
  LoadedComparison loaded(comparison_test::Sphere(10, 4), comparison_test::Sphere(8, 3));
  ASSERT_TRUE(loaded.ok);
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(loaded.comparison.ComputeMeshDistances(true));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, ::testing::HasSubstr("[ComputeDistances] Mean distance = -"));
}

// Without retriangulation CCCoreLib's ICP threads read the reference adapter.
TEST(ThreadedRegistration, ReadsTheReferenceAdapterFromSeveralThreads) {
  if (kThreadSanitizer) GTEST_SKIP() << "Qt's pool hand-off is invisible to ThreadSanitizer";
  const comparison_test::MeshData reference = comparison_test::BumpySurface(40, 20);
  const double T[3] = {0.3, 0.2, -0.2};
  LoadedComparison loaded(reference,
                          comparison_test::Moved(reference, comparison_test::Rotation(0, 0, 1, 0.02), T));
  ASSERT_TRUE(loaded.ok);
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(loaded.comparison.Register(1e-5f, 5000, false));
  ::testing::internal::GetCapturedStdout();
}

}  // namespace
