// Distances between meshes that lie in axis-aligned planes, where the box
// CCCoreLib grids the meshes on is flat or has a mesh on its middle plane:
// every distance is known, and a computation either gives it or fails. After
// a failed computation the CSV export and the colouring refuse too.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "comparison/cc_generic_mesh.h"
#include "comparison/comparison_loading.h"
#include "support/temp_folder.h"
#include "tarvel3d/mesh_comparison.h"

namespace {

using comparison_test::LoadedComparison;
using comparison_test::MeshData;

// The data turned so that its z axis becomes the given axis (a cyclic change
// of coordinates keeps the orientation), with the triangles' order reversed
// when flipped.
MeshData OntoAxis(MeshData data, int axis, bool flipped) {
  for (Point3f& p : data.vertices) {
    const float c[3] = {p.x, p.y, p.z};
    // axis 2 keeps (x, y, z); axis 0 makes z the x; axis 1 makes z the y.
    const int shift = (axis + 1) % 3;
    p = Point3f{c[(3 - shift) % 3], c[(4 - shift) % 3], c[(5 - shift) % 3]};
  }
  if (flipped)
    for (Index3i& t : data.triangles) std::swap(t.b, t.c);
  return data;
}

// A 20 x 20 plate at the given height, normals towards +z.
MeshData Plate(float height) { return comparison_test::Plane(8, 10, height); }

MeshData SingleTriangle(float height) {
  return MeshData{{{0, 0, height}, {4, 0, height}, {0, 3, height}}, {{0, 1, 2}}};
}

struct FlatCase {
  std::string name;
  MeshData reference, compared;
  // Signed distance of every compared vertex: the reference's normals point
  // towards +axis unless flipped.
  float distance;
};

std::vector<FlatCase> FlatCases() {
  std::vector<FlatCase> cases;
  const char* const axes[3] = {"X", "Y", "Z"};
  for (int axis = 0; axis < 3; ++axis)
    for (bool flipped : {false, true}) {
      const std::string name = std::string(axes[axis]) + (flipped ? "Down" : "Up");
      const float side = flipped ? -1.0f : 1.0f;
      auto onto = [&](const MeshData& d) { return OntoAxis(d, axis, flipped); };
      cases.push_back({"IdenticalPlates" + name, onto(Plate(0)), onto(Plate(0)), 0.0f});
      cases.push_back({"PlateAndCopyAbove" + name, onto(Plate(0)), onto(Plate(0.5f)), 0.5f * side});
      cases.push_back({"PlateAndCopyBelow" + name, onto(Plate(0.5f)), onto(Plate(0)), -0.5f * side});
      cases.push_back({"SingleTriangle" + name, onto(SingleTriangle(2)), onto(SingleTriangle(2)), 0.0f});
      // A registration leaves a copy off the plate by rounding errors only.
      const MeshData registered =
          comparison_test::HeightField(8, 10, [](float x, float y) { return 2e-7f * (x - y); });
      cases.push_back({"PlateAndARegisteredCopy" + name, onto(Plate(0)), onto(registered), 0.0f});
    }
  return cases;
}

class FlatMeshes : public ::testing::TestWithParam<FlatCase> {
 protected:
  // The compared mesh's distances after the computation.
  static std::vector<float> Distances(LoadedComparison& loaded) {
    const CCCoreLib::ScalarField& field =
        *static_cast<ulvo::ULVOccGenericMesh*>(loaded.Compared())->DistanceField();
    return std::vector<float>(field.begin(), field.end());
  }
};

TEST_P(FlatMeshes, ExactDistancesAreTheOffset) {
  const FlatCase& c = GetParam();
  LoadedComparison loaded(c.reference, c.compared);
  ASSERT_TRUE(loaded.ok);
  ::testing::internal::CaptureStdout();
  const bool computed = loaded.comparison.ComputeMeshDistances(false);
  const std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(computed) << out;
  for (float d : Distances(loaded)) ASSERT_NEAR(d, c.distance, 1e-5f) << out;
}

// Approximate distances count whole octree cells (level 7 over a little more
// than the meshes' largest extent): within one cell diagonal of the offset.
TEST_P(FlatMeshes, ApproximateDistancesAreTheOffsetToWithinACell) {
  const FlatCase& c = GetParam();
  LoadedComparison loaded(c.reference, c.compared);
  ASSERT_TRUE(loaded.ok);
  ::testing::internal::CaptureStdout();
  const bool computed = loaded.comparison.ComputeMeshAproxDistance();
  const std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(computed) << out;
  const float cellDiagonal = 1.1f * 20.0f / 128 * std::sqrt(3.0f);
  for (float d : Distances(loaded)) ASSERT_NEAR(d, std::fabs(c.distance), cellDiagonal) << out;
}

INSTANTIATE_TEST_SUITE_P(Cases, FlatMeshes, ::testing::ValuesIn(FlatCases()),
                         [](const auto& info) { return info.param.name; });

// A reference whose triangles all have zero area gives CCCoreLib nothing to
// measure against: both computations fail, and so do the CSV export and the
// colouring of what they left, until a computation succeeds again.
TEST(FailedDistances, StopTheExportAndTheColouring) {
  const MeshData degenerate{{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {{0, 1, 2}, {1, 2, 3}}};
  const MeshData compared = comparison_test::HeightField(4, 2, [](float x, float) { return x; });
  LoadedComparison loaded(degenerate, compared);
  ASSERT_TRUE(loaded.ok);
  ulvo::MeshComparison& comparison = loaded.comparison;
  comparison.AddColorScale("RedBlue");
  comparison.AddColorStep("RedBlue", 0, 255, 0, 0);
  comparison.AddColorStep("RedBlue", 1, 0, 0, 255);
  test_support::TempFolder folder;
  const std::string csv = folder.Path("histogram.csv");
  // What the computation, the export and the colouring report, and print.
  struct Outcome {
    bool computed, exported, coloured;
    std::string out;
  };
  auto computeAndShow = [&](bool exact) {
    ::testing::internal::CaptureStdout();
    Outcome o;
    o.computed = exact ? comparison.ComputeMeshDistances(false) : comparison.ComputeMeshAproxDistance();
    comparison.GenHistogram(16);
    o.exported = comparison.ExportToCSV(csv.c_str());
    o.coloured = comparison.GenCompMeshDistanceColors("RedBlue", 2);
    o.out = ::testing::internal::GetCapturedStdout();
    return o;
  };
  for (bool exact : {true, false}) {
    const Outcome o = computeAndShow(exact);
    EXPECT_FALSE(o.computed) << o.out;
    EXPECT_FALSE(o.exported) << o.out;
    EXPECT_FALSE(o.coloured) << o.out;
  }

  const std::string plate = folder.Path("plate.tgl");
  ASSERT_TRUE(comparison_test::WriteMeshFile(Plate(-0.5f), plate.c_str()));
  ASSERT_TRUE(comparison.loadRefMesh(plate.c_str()));
  const Outcome o = computeAndShow(true);
  EXPECT_TRUE(o.computed) << o.out;
  EXPECT_TRUE(o.exported) << o.out;
  EXPECT_TRUE(o.coloured) << o.out;
}

}  // namespace
