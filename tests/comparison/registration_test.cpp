// ICP registration: an asymmetric surface moved by a small known motion is
// brought back, identical meshes stay put, unusable settings are refused
// before anything runs, and a registration that fails says why.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "comparison/cc_generic_mesh.h"
#include "comparison/comparison_loading.h"
#include "comparison/icp_registration.h"
#include "support/message_box_capture.h"
#include "tarvel3d/mesh_comparison.h"

namespace {

using comparison_test::LoadedComparison;
using comparison_test::MakeMesh;
using comparison_test::MeshData;
using comparison_test::WriteMeshFile;
using test_support::MessageBoxCapture;
using ::testing::HasSubstr;
using ulvo::MeshComparison;

double MaxDeviation(const Point3f* vertices, const MeshData& expected) {
  double worst = 0;
  for (size_t i = 0; i < expected.vertices.size(); ++i) {
    const double dx = vertices[i].x - expected.vertices[i].x;
    const double dy = vertices[i].y - expected.vertices[i].y;
    const double dz = vertices[i].z - expected.vertices[i].z;
    worst = std::max(worst, std::sqrt(dx * dx + dy * dy + dz * dz));
  }
  return worst;
}

struct IcpCase {
  const char* name;
  bool retriangulate;
  double tolerance;  // mm, on a 40 mm surface moved by up to 1.5 mm
};

class IcpBringsBack : public ::testing::TestWithParam<IcpCase> {};

TEST_P(IcpBringsBack, AnAsymmetricSurfaceMovedByASmallMotion) {
  const MeshData reference = comparison_test::RippledSurface(30, 20);
  const double T[3] = {0.6, -0.4, 0.3};
  const MeshData moved = comparison_test::Moved(reference, comparison_test::Rotation(0.3, -0.5, 1, 0.04), T);
  LoadedComparison loaded(reference, moved);
  ASSERT_TRUE(loaded.ok);
  ASSERT_GT(MaxDeviation(loaded.Compared()->GetVertexBuffer(nullptr), reference), 1.0);
  ::testing::internal::CaptureStdout();
  // A small sample keeps the run short; the criterion is the usual 1e-5, which
  // the 20 iterations end before.
  ASSERT_TRUE(loaded.comparison.Register(1e-5f, 3000, GetParam().retriangulate));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("ULVO_RegistrationTools::ICP success!\n"));
  EXPECT_LT(MaxDeviation(loaded.Compared()->GetVertexBuffer(nullptr), reference), GetParam().tolerance)
      << out;
}

INSTANTIATE_TEST_SUITE_P(Cases, IcpBringsBack,
                         ::testing::Values(IcpCase{"OnTheReferenceMesh", false, 0.2},
                                           IcpCase{"OnTheRetriangulatedSample", true, 0.3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Registration, IdenticalMeshesLeaveTheMeshUnchanged) {
  const MeshData mesh = comparison_test::BumpySurface(30, 20);
  LoadedComparison loaded(mesh, mesh);
  ASSERT_TRUE(loaded.ok);
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(loaded.comparison.Register(1e-5f, 50000, false));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("ULVO_RegistrationTools::ICP success!\n"));
  EXPECT_LT(MaxDeviation(loaded.Compared()->GetVertexBuffer(nullptr), mesh), 1e-3) << out;
}

// The driver on identical meshes: CCCoreLib finds nothing to do (code 0) and
// no transformation is delivered.
TEST(RegistrationDriver, IdenticalMeshesDeliverNoTransformation) {
  const MeshData data = comparison_test::BumpySurface(30, 20);
  auto source = MakeMesh(data);
  ulvo::ULVOccGenericMesh model(source.get()), dataMesh(source.get());
  ulvo::ScaledTransformation trans;
  double scale = 1, rms = 0;
  unsigned points = 0;
  ulvo::ULVO_RegistrationTools::IcpOutcome outcome;
  outcome.delivered = true;
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(ulvo::ULVO_RegistrationTools::ICP(&dataMesh, &model, trans, scale, rms, points, 1e-5, 50000,
                                                false, outcome));
  ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(outcome.delivered);
  EXPECT_FALSE(trans.hasRotation);
}

struct SamplingCase {
  const char* name;
  int samplingLimit;
  bool retriangulate;
  const char* expectedModelLine;
};

class SamplingLimit : public ::testing::TestWithParam<SamplingCase> {};

// The sample never exceeds 50 000 points whatever the setting; without
// retriangulation the model is the reference mesh with all its vertices.
TEST_P(SamplingLimit, CapsTheSampleAt50000) {
  const SamplingCase& c = GetParam();
  const MeshData reference = comparison_test::BumpySurface(40, 20);
  LoadedComparison loaded(reference, comparison_test::BumpySurface(20, 15));
  ASSERT_TRUE(loaded.ok);
  ::testing::internal::CaptureStdout();
  // A coarse criterion stops after the first iterations: only the sampling
  // is looked at here.
  ASSERT_TRUE(loaded.comparison.Register(1.0f, c.samplingLimit, c.retriangulate));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr(c.expectedModelLine)) << out;
  const std::string dataKey = "[ICP] Number of sampling points on 'data' mesh = ";
  const size_t at = out.find(dataKey);
  ASSERT_NE(at, std::string::npos) << out;
  const unsigned long sampled = std::stoul(out.substr(at + dataKey.size()));
  EXPECT_LE(sampled, 50000u + 50u);
  EXPECT_GE(sampled, 45000u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SamplingLimit,
    ::testing::Values(SamplingCase{"AboveTheCap", 100000, false,
                                   "[ICP] Number of original points on 'model' cloud = 1681\n"},
                      SamplingCase{"Negative", -1, false,
                                   "[ICP] Number of original points on 'model' cloud = 1681\n"},
                      SamplingCase{"Retriangulated", 100000, true,
                                   "[ICP] Number of triangles on rebuild mesh from sampling points  = "}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  float minRmsDecrease;
  int samplingLimit;
};

class RefusedSettings : public ::testing::TestWithParam<RefusedCase> {};

// Both settings start at 0: a criterion of 0 would never end the loop and a
// limit of 0 samples nothing, so the registration does not start.
TEST_P(RefusedSettings, ShowABoxAndMoveNothing) {
  const MeshData reference = comparison_test::BumpySurface(10, 10);
  const double T[3] = {1, 0, 0};
  const MeshData moved = comparison_test::Moved(reference, comparison_test::Rotation(0, 0, 1, 0), T);
  LoadedComparison loaded(reference, moved);
  ASSERT_TRUE(loaded.ok);
  MessageBoxCapture boxes;
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(loaded.comparison.Register(GetParam().minRmsDecrease, GetParam().samplingLimit, true));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, ::testing::Not(HasSubstr("[ICP]")));
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].caption, "Mesh Compariosn process failure!");
  EXPECT_EQ(MaxDeviation(loaded.Compared()->GetVertexBuffer(nullptr), moved), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedSettings,
                         ::testing::Values(RefusedCase{"ZeroCriterion", 0.0f, 50000},
                                           RefusedCase{"NegativeCriterion", -1e-5f, 50000},
                                           RefusedCase{"NaNCriterion", NAN, 50000},
                                           RefusedCase{"ZeroSamplingLimit", 1e-5f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
  const char* name;
  MeshData reference, compared;
  bool retriangulate;
  const char* reason;
};

class FailedRegistration : public ::testing::TestWithParam<FailureCase> {};

// Triangles without area leave the sampling nothing to work on: the
// registration fails, a box with the comparison's failure caption gives the
// driver's reason, and the compared mesh stays where it was.
TEST_P(FailedRegistration, ShowsItsReasonAndMovesNothing) {
  const FailureCase& c = GetParam();
  LoadedComparison loaded(c.reference, c.compared);
  ASSERT_TRUE(loaded.ok);
  MessageBoxCapture boxes;
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(loaded.comparison.Register(1e-5f, 50000, c.retriangulate));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("ULVO_RegistrationTools::ICP failure!\n"));
  ASSERT_EQ(boxes.boxes().size(), 1u) << out;
  EXPECT_EQ(boxes.boxes()[0].caption, "Mesh Compariosn process failure!");
  EXPECT_THAT(boxes.boxes()[0].text, HasSubstr(c.reason));
  EXPECT_EQ(MaxDeviation(loaded.Compared()->GetVertexBuffer(nullptr), c.compared), 0.0);
}

// Four points on a line, two triangles between them.
const MeshData kNoArea{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{0, 1, 2}, {1, 2, 3}}};

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedRegistration,
    ::testing::Values(FailureCase{"ReferenceWithoutArea", kNoArea, comparison_test::BumpySurface(10, 10),
                                  true, "[ICP] Failed to sample points on 'model' mesh!"},
                      FailureCase{"ComparedWithoutArea", comparison_test::BumpySurface(10, 10), kNoArea,
                                  false, "[ICP] Failed to sample points on 'data' mesh!"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
