/*
 * Tests IsSameCloud on comparisons loaded from small meshes. It returns true only when the
 * compared mesh has the reference's vertex coordinates, in the same order and count, and it prints
 * one timing line per call. A comparison missing either mesh gives false.
 */
#include "workspace/comparison_loading.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "comparison/comparison_loading.h"

namespace {

using comparison_test::LoadedComparison;
using test_support::MeshData;

const MeshData kTriangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}};

TEST(ComparisonLoading, SameCloudComparesVertexCoordinatesInOrder) {
  // Each case is compared against kTriangle. Negative zero counts as equal to zero, but reordered
  // vertices or a 1e-6 shift do not.
  struct Case {
    const char* name;
    MeshData compared;
    bool same;
  } cases[] = {
      {"identical", kTriangle, true},
      {"negative zero against zero", {{{-0.0f, 0, -0.0f}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}}, true},
      {"same vertices in another order", {{{1, 0, 0}, {0, 0, 0}, {0, 1, 0}}, {{1, 0, 2}}}, false},
      {"one coordinate apart", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 1e-6f}}, {{0, 1, 2}}}, false},
      {"another count", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}}}, false},
  };
  for (const Case& c : cases) {
    LoadedComparison loaded(kTriangle, c.compared);
    ASSERT_TRUE(loaded.ok) << c.name;
    // Stdout is captured so that the timing line, in whole seconds, can be matched exactly.
    testing::internal::CaptureStdout();
    EXPECT_EQ(IsSameCloud(&loaded.comparison), c.same) << c.name;
    EXPECT_TRUE(std::regex_match(testing::internal::GetCapturedStdout(),
                                 std::regex("IsSameCloud\\(\\) time cost = [0-9]+ seconds\n")))
        << c.name;
  }
}

TEST(ComparisonLoading, SameCloudWithAMissingMeshIsFalse) {
  LoadedComparison loaded(kTriangle, kTriangle);
  ASSERT_TRUE(loaded.ok);
  ulvo::MeshComparison onlyReference;
  ASSERT_TRUE(onlyReference.loadRefMesh(loaded.referenceFile.c_str()));
  ulvo::MeshComparison onlyCompared;
  ASSERT_TRUE(onlyCompared.loadCompMesh(loaded.comparedFile.c_str()));
  ulvo::MeshComparison empty;
  // Each of these lacks the reference mesh, the compared mesh, or both.
  for (ulvo::MeshComparison* comparison : {&onlyReference, &onlyCompared, &empty}) {
    EXPECT_FALSE(IsSameCloud(comparison));
  }
}

}  // namespace
