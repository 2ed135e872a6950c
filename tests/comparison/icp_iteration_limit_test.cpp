// The registration's iteration limit. CCCoreLib applies its own limit only
// when it converges by iteration count, so the comparison ends the run on the
// RMS decrease itself: a run the limit ends must equal CCCoreLib's
// iteration-count run of the same length, and a run that converges earlier
// must not notice the limit.
#include "comparison/icp_iteration_limit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "comparison/cc_generic_cloud.h"
#include "comparison/cc_generic_mesh.h"
#include "comparison/cccorelib.h"
#include "comparison/comparison_loading.h"
#include "comparison/icp_registration.h"

namespace {

using comparison_test::MeshData;
using Icp = CCCoreLib::ICPRegistrationTools;

constexpr unsigned kLimit = ulvo::ULVO_RegistrationTools::kIcpIterations;

// A surface and the same surface moved by a small motion. Point-to-point ICP
// undoes it in about 10 iterations to an RMS decrease of 1e-2 mm and in about
// 80 to 1e-12 mm.
const MeshData& Reference() {
  static const MeshData mesh = comparison_test::RippledSurface(30, 20);
  return mesh;
}

const MeshData& Moved() {
  static const double T[3] = {0.6, -0.4, 0.3};
  static const MeshData mesh =
      comparison_test::Moved(Reference(), comparison_test::Rotation(0.3, -0.5, 1, 0.04), T);
  return mesh;
}

// The model as the comparison hands it over without retriangulation (its
// adapters), and the moved vertices as a plain data cloud, small enough that
// CCCoreLib does not subsample it: every run sees the same points.
struct Clouds {
  std::unique_ptr<TriangleMesh> source = comparison_test::MakeMesh(Reference());
  std::unique_ptr<ulvo::ULVOccGenericMesh> modelMesh;
  std::unique_ptr<ulvo::ULVOccGenericCloud> modelCloud;
  CCCoreLib::PointCloud data;

  Clouds() {
    ::testing::internal::CaptureStdout();
    modelMesh = std::make_unique<ulvo::ULVOccGenericMesh>(source.get());
    ::testing::internal::GetCapturedStdout();
    modelCloud = std::make_unique<ulvo::ULVOccGenericCloud>(modelMesh.get());
    data.reserve(static_cast<unsigned>(Moved().vertices.size()));
    for (const Point3f& p : Moved().vertices) data.addPoint(CCVector3(p.x, p.y, p.z));
    data.enableScalarField();
  }
};

// The comparison's parameter record with the given criterion.
Icp::Parameters Params(double minRmsDecrease) {
  Icp::Parameters params;
  params.convType = Icp::MAX_ERROR_CONVERGENCE;
  params.minRMSDecrease = minRmsDecrease;
  params.nbMaxIterations = kLimit;
  params.adjustScale = false;
  params.filterOutFarthestPoints = false;
  params.samplingLimit = 50000;
  params.finalOverlapRatio = 1.0;
  params.transformationFilters = CCCoreLib::RegistrationTools::SKIP_NONE;
  params.maxThreadCount = 4;
  return params;
}

struct IcpRun {
  int code = -1;
  Icp::ScaledTransformation trans;
  double rms = 0;
  unsigned points = 0;
  unsigned iterations = 0;
};

IcpRun Limited(const Icp::Parameters& params) {
  Clouds clouds;
  IcpRun run;
  run.code = ulvo::RegisterWithIterationLimit(clouds.modelCloud.get(), clouds.modelMesh.get(), &clouds.data,
                                              params, run.trans, run.rms, run.points, run.iterations);
  return run;
}

// CCCoreLib on its own, without a progress callback.
IcpRun Plain(const Icp::Parameters& params) {
  Clouds clouds;
  IcpRun run;
  run.code = Icp::Register(clouds.modelCloud.get(), clouds.modelMesh.get(), &clouds.data, params, run.trans,
                           run.rms, run.points);
  return run;
}

// Both runs do the same arithmetic on the same points in the same order
// (each point's distance is computed by one thread alone), so the results
// agree to the bit.
void ExpectSameResult(const IcpRun& limited, const IcpRun& reference) {
  EXPECT_EQ(limited.code, reference.code);
  ASSERT_EQ(limited.trans.R.isValid(), reference.trans.R.isValid());
  if (limited.trans.R.isValid()) {
    for (unsigned r = 0; r < 3; ++r)
      for (unsigned c = 0; c < 3; ++c)
        EXPECT_EQ(limited.trans.R.getValue(r, c), reference.trans.R.getValue(r, c)) << r << "," << c;
  }
  EXPECT_EQ(limited.trans.T.x, reference.trans.T.x);
  EXPECT_EQ(limited.trans.T.y, reference.trans.T.y);
  EXPECT_EQ(limited.trans.T.z, reference.trans.T.z);
  EXPECT_EQ(limited.trans.s, reference.trans.s);
  EXPECT_EQ(limited.rms, reference.rms);
  EXPECT_EQ(limited.points, reference.points);
}

TEST(IcpIterationLimit, EndsASlowRegistrationAsCCCoreLibsIterationCountDoes) {
  // Without a limit that CCCoreLib honours, this criterion runs far longer.
  Icp::Parameters unlimited = Params(1e-12);
  unlimited.nbMaxIterations = 100000;
  const IcpRun longRun = Limited(unlimited);
  ASSERT_EQ(longRun.code, Icp::ICP_APPLY_TRANSFO);
  ASSERT_GT(longRun.iterations, kLimit);

  const IcpRun limited = Limited(Params(1e-12));
  EXPECT_EQ(limited.iterations, kLimit);
  Icp::Parameters byCount = Params(1e-12);
  byCount.convType = Icp::MAX_ITER_CONVERGENCE;
  const IcpRun reference = Plain(byCount);
  ASSERT_EQ(reference.code, Icp::ICP_APPLY_TRANSFO);
  ExpectSameResult(limited, reference);
  EXPECT_GT(limited.rms, longRun.rms);
}

TEST(IcpIterationLimit, LeavesARegistrationThatConvergesEarlierUnchanged) {
  const Icp::Parameters params = Params(1e-2);
  const IcpRun limited = Limited(params);
  ASSERT_EQ(limited.code, Icp::ICP_APPLY_TRANSFO);
  EXPECT_GT(limited.iterations, 1u);
  EXPECT_LT(limited.iterations, kLimit);
  ExpectSameResult(limited, Plain(params));
}

TEST(IcpIterationLimit, IdenticalCloudsStillHaveNothingToDo) {
  Clouds clouds;
  CCCoreLib::PointCloud same;
  for (const Point3f& p : Reference().vertices) same.addPoint(CCVector3(p.x, p.y, p.z));
  same.enableScalarField();
  IcpRun run;
  run.code = ulvo::RegisterWithIterationLimit(clouds.modelCloud.get(), clouds.modelMesh.get(), &same,
                                              Params(1e-12), run.trans, run.rms, run.points, run.iterations);
  EXPECT_EQ(run.code, Icp::ICP_NOTHING_TO_DO);
  EXPECT_EQ(run.iterations, 0u);
}

// The limit counts only the registration's passes, not the progress steps
// of the distance computation before it, which CCCoreLib reports from its
// worker threads.
TEST(IcpIterationLimit, CountsOnlyTheRegistrationPasses) {
  ulvo::IcpIterationLimit limit(2);
  limit.setMethodTitle("Compute signed distances");
  for (int i = 0; i < 10; ++i) {
    limit.update(10.0f * i);
    EXPECT_FALSE(limit.isCancelRequested());
  }
  limit.setMethodTitle("Clouds registration");
  EXPECT_FALSE(limit.isCancelRequested());
  EXPECT_FALSE(limit.isCancelRequested());
  EXPECT_FALSE(limit.limitReached());
  EXPECT_EQ(limit.iterations(), 2u);
  EXPECT_TRUE(limit.isCancelRequested());
  EXPECT_TRUE(limit.limitReached());
  EXPECT_EQ(limit.iterations(), 2u);
}

// Through the driver: the sampled meshes need more than the limit at this
// criterion; the run ends after exactly 20 iterations and counts as a success
// that delivers its transformation.
TEST(IcpIterationLimit, ThroughTheDriverEndsAfter20IterationsAndDelivers) {
  auto referenceSource = comparison_test::MakeMesh(Reference());
  auto movedSource = comparison_test::MakeMesh(Moved());
  ::testing::internal::CaptureStdout();
  ulvo::ULVOccGenericMesh model(referenceSource.get()), data(movedSource.get());
  ulvo::ScaledTransformation trans;
  double scale = 1, rms = 0;
  unsigned points = 0;
  ulvo::ULVO_RegistrationTools::IcpOutcome outcome;
  const bool ok = ulvo::ULVO_RegistrationTools::ICP(&data, &model, trans, scale, rms, points, 1e-12, 3000,
                                                    false, outcome);
  const std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(ok) << out;
  EXPECT_TRUE(outcome.delivered);
  EXPECT_TRUE(trans.hasRotation);
  EXPECT_EQ(outcome.iterations, kLimit);
  EXPECT_THAT(out, ::testing::Not(::testing::HasSubstr("Registration failed")));
}

}  // namespace
