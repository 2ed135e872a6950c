// Colour scales, the colouring of the compared mesh by distance, the colour
// bar and its Hershey-text labels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "comparison/colour_scales.h"
#include "comparison/comparison_loading.h"
#include "tarvel3d/mesh_comparison.h"

namespace {

using comparison_test::MeshData;
using ::testing::HasSubstr;
using ulvo::COLOR3UC;
using ulvo::ColorScale;
using ulvo::MeshComparison;

// Two steps, pure red at 0 and pure blue at 1, so each channel is linear in t.
const ColorScale kRedToBlue = {{0.0f, COLOR3UC{255, 0, 0}}, {1.0f, COLOR3UC{0, 0, 255}}};

TEST(ColourScales, NamesAreUniqueAndStepsStayInRange) {
  MeshComparison comparison;
  // A second scale with the same name is refused. Step positions outside [0, 1] and unknown scales
  // are refused with the messages on stdout.
  EXPECT_TRUE(comparison.AddColorScale("Rainbow"));
  EXPECT_FALSE(comparison.AddColorScale("Rainbow"));
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(comparison.AddColorStep("Rainbow", 1.5f, 1, 2, 3));
  EXPECT_FALSE(comparison.AddColorStep("Rainbow", -0.1f, 1, 2, 3));
  EXPECT_FALSE(comparison.AddColorStep("Gray", 0.5f, 1, 2, 3));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("ULVO_MeshComparison::AddColorStep() : pos out of range(0.0, 1.0)!\n"));
  EXPECT_THAT(out, HasSubstr("ULVO_MeshComparison::AddColorStep() : Gray ColorScale is not exist!\n"));
  EXPECT_TRUE(comparison.AddColorStep("Rainbow", 0.5f, 1, 2, 3));
  // A second step at an existing position still returns true, but the first colour stays: the
  // scale keeps one step with r = 1 and b = 3.
  EXPECT_TRUE(comparison.AddColorStep("Rainbow", 0.5f, 9, 9, 9));
  const std::map<float, COLOR3UC>* scale = comparison.GetColorScale("Rainbow");
  ASSERT_NE(scale, nullptr);
  ASSERT_EQ(scale->size(), 1u);
  EXPECT_EQ(scale->at(0.5f).r, 1);
  EXPECT_EQ(scale->at(0.5f).b, 3);
  EXPECT_EQ(comparison.GetColorScale("Gray"), nullptr);
  // GetColorScaleSize counts scales, not steps.
  EXPECT_EQ(comparison.GetColorScaleSize(), 1u);
  comparison.ClearColorScale();
  EXPECT_EQ(comparison.GetColorScaleSize(), 0u);
}

struct LookupCase {
  const char* name;
  float t;
  bool found;
  COLOR3UC colour;
};

class ScaleLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ScaleLookup, InterpolatesAndTruncatesEachChannel) {
  const ColorScale scale = {
      {0.0f, COLOR3UC{255, 0, 0}}, {0.5f, COLOR3UC{0, 255, 0}}, {1.0f, COLOR3UC{0, 0, 255}}};
  // The colour starts at 7s to show that a failed lookup leaves it untouched.
  COLOR3UC colour{7, 7, 7};
  EXPECT_EQ(ulvo::LookupScaleColour(scale, GetParam().t, colour), GetParam().found);
  EXPECT_EQ(colour.r, GetParam().colour.r);
  EXPECT_EQ(colour.g, GetParam().colour.g);
  EXPECT_EQ(colour.b, GetParam().colour.b);
}

// At "Quarter", t lies halfway between red at 0 and green at 0.5: 255 * 0.5 = 127.5 truncates to
// 127 for both red and green. 1.5 and NaN find no interval, so the call returns false.
INSTANTIATE_TEST_SUITE_P(Cases, ScaleLookup,
                         ::testing::Values(LookupCase{"Start", 0.0f, true, {255, 0, 0}},
                                           LookupCase{"Quarter", 0.25f, true, {127, 127, 0}},
                                           LookupCase{"InteriorStep", 0.5f, true, {0, 255, 0}},
                                           LookupCase{"End", 1.0f, true, {0, 0, 255}},
                                           LookupCase{"Outside", 1.5f, false, {7, 7, 7}},
                                           LookupCase{"NaN", NAN, false, {7, 7, 7}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ColourByDistance, MapsMeanToMiddleAndClampsOutside) {
  const float distances[] = {1.0f, 3.0f, -5.0f, NAN, 0.0f, 2.0f};
  ColorRGB colours[6] = {};
  // With bounds 0 and 2, distance 1 sits at t = 0.5 and becomes 127 red and 127 blue. Distances 3
  // and 2 go to blue, and -5, 0 and NaN go to red.
  ulvo::ColourByDistance(kRedToBlue, distances, 6, 0.0f, 2.0f, colours);
  // Colours are stored blue, green, red.
  EXPECT_EQ(colours[0].r, 127);
  EXPECT_EQ(colours[0].g, 0);
  EXPECT_EQ(colours[0].b, 127);
  EXPECT_EQ(colours[1].b, 255);
  EXPECT_EQ(colours[1].r, 0);
  EXPECT_EQ(colours[2].r, 255);
  EXPECT_EQ(colours[3].r, 255);
  EXPECT_EQ(colours[4].r, 255);
  EXPECT_EQ(colours[5].b, 255);
}

TEST(ColourByDistance, ValuesBelowTheFirstStepKeepTheirColour) {
  const ColorScale scale = {{0.5f, COLOR3UC{10, 20, 30}}, {1.0f, COLOR3UC{10, 20, 30}}};
  const float distances[] = {0.2f, 0.8f};
  ColorRGB colours[2] = {{1, 1, 1}, {1, 1, 1}};
  // Distance 0.2 maps to t = 0.2, below the scale's first step at 0.5, so its preset colour 1
  // stays. Distance 0.8 takes the step colour, r = 10 and b = 30.
  ulvo::ColourByDistance(scale, distances, 2, 0.0f, 1.0f, colours);
  EXPECT_EQ(colours[0].r, 1);
  EXPECT_EQ(colours[1].r, 10);
  EXPECT_EQ(colours[1].b, 30);
}

// Off the inner octree cell boundaries, where CCCoreLib would miss the flat
// reference triangles.
constexpr float kReferenceHeight = -0.5f;

// A comparison whose compared distances are known (a small grid lifted by
// z(x, y) over a large reference plane), with distances, a 256-bin histogram
// and the scale "RedBlue" from red at 0 to blue at 1.
struct ColouredComparison : comparison_test::LoadedComparison {
  // The reference is a 10-cell plane of half-size 20 at kReferenceHeight. ok is chained, so a
  // failed load skips the distance computation. Stdout is captured only to silence the distance
  // and histogram output.
  explicit ColouredComparison(const MeshData& compared)
      : LoadedComparison(comparison_test::Plane(10, 20, kReferenceHeight), compared) {
    ::testing::internal::CaptureStdout();
    ok = ok && comparison.ComputeMeshDistances(false);
    comparison.GenHistogram(256);
    ::testing::internal::GetCapturedStdout();
    comparison.AddColorScale("RedBlue");
    comparison.AddColorStep("RedBlue", 0, 255, 0, 0);
    comparison.AddColorStep("RedBlue", 1, 0, 0, 255);
  }
  // The distance colours are written into the compared mesh's colour buffer, read here.
  const ColorRGB* Colours() { return Compared()->GetColorBuffer(); }
};

// Distances x - kReferenceHeight on a 3 x 3 grid: three levels, three times
// each, the middle one at the mean; deviation sqrt(2/3).
MeshData ThreeLevels() {
  // HeightField(2, 1, ...) puts vertices 0, 1 and 2 of the first row at x = -1, 0 and 1.
  return comparison_test::HeightField(2, 1, [](float x, float) { return x; });
}

TEST(CompareMeshColours, MeanIsMidScaleAndBeyondTheRangeClamps) {
  ColouredComparison c(ThreeLevels());
  ASSERT_TRUE(c.ok);
  // With k = 2 the range is the mean ± 2 * 0.816. Vertex 1 at the mean lands at t = 0.5, giving
  // 127 red and 127 blue. With k = 1, the outer levels lie 1 from the mean, beyond 0.816, and
  // clamp to the ends.
  ASSERT_TRUE(c.comparison.GenCompMeshDistanceColors("RedBlue", 2));
  EXPECT_EQ(c.Colours()[1].r, 127);  // vertex (0, -1): distance 0
  EXPECT_EQ(c.Colours()[1].b, 127);
  EXPECT_EQ(c.Colours()[1].g, 0);
  ASSERT_TRUE(c.comparison.GenCompMeshDistanceColors("RedBlue", 1));
  EXPECT_EQ(c.Colours()[2].b, 255);  // distance 1 > mean + deviation
  EXPECT_EQ(c.Colours()[2].r, 0);
  EXPECT_EQ(c.Colours()[0].r, 255);  // distance -1 < mean - deviation
  EXPECT_EQ(c.Colours()[0].b, 0);
}

TEST(CompareMeshColours, EqualDistancesTakeTheFirstStep) {
  // Every distance is equal, so the deviation is zero. All 16 vertices of the 4 x 4 grid take the
  // first step's colour, blue 200 and green 0.
  ColouredComparison c(comparison_test::Plane(3, 2, 1.5f));
  ASSERT_TRUE(c.ok);
  c.comparison.AddColorScale("Blue");
  c.comparison.AddColorStep("Blue", 0, 0, 0, 200);
  c.comparison.AddColorStep("Blue", 1, 0, 200, 0);
  ASSERT_TRUE(c.comparison.GenCompMeshDistanceColors("Blue", 2));
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(c.Colours()[i].b, 200) << i;
    EXPECT_EQ(c.Colours()[i].g, 0) << i;
  }
}

TEST(CompareMeshColours, UnknownScaleChangesNothing) {
  ColouredComparison c(ThreeLevels());
  ASSERT_TRUE(c.ok);
  ::testing::internal::CaptureStdout();
  // An unknown scale returns false with this exact message and leaves the colours at 128. A
  // comparison with no meshes also returns false.
  EXPECT_FALSE(c.comparison.GenCompMeshDistanceColors("Gray", 2));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "MeshComparison::genCompMeshDistanceColor(),Graycolor scale is not exist!\n");
  EXPECT_EQ(c.Colours()[0].r, 128) << "the plain grey of a mesh without colours";
  MeshComparison empty;
  EXPECT_FALSE(empty.GenCompMeshDistanceColors("RedBlue", 2));
}

TEST(ColourBar, TwoStepScaleOver256BinsHasBlackEndsAndARamp) {
  ColouredComparison c(ThreeLevels());
  ASSERT_TRUE(c.ok);
  int width = 0, height = 0;
  // The bar is 1 pixel wide and one row per histogram bin, 256 here, with 4 bytes per row. The
  // unique_ptr<unsigned char[]> frees it with delete[].
  std::unique_ptr<unsigned char[]> bar(c.comparison.GenColorbarBuf("RedBlue", width, height));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(width, 1);
  ASSERT_EQ(height, 256);
  auto row = [&](int i) { return &bar[i * 4]; };  // B, G, R, A
  // The first and last rows are opaque black separators for the steps at 0 and 1.
  for (int i : {0, 255}) {
    EXPECT_EQ(row(i)[0], 0);
    EXPECT_EQ(row(i)[2], 0);
    EXPECT_EQ(row(i)[3], 255);
  }
  EXPECT_EQ(row(1)[2], 254);  // t = 1/256: red (int)(-255/256 + 255)
  EXPECT_EQ(row(1)[0], 0);
  // Row 128 is t = 0.5, giving 127 red and 127 blue. Row 254 is t = 254/256, giving blue 255 * 254
  // / 256 = 253.
  EXPECT_EQ(row(128)[2], 127);
  EXPECT_EQ(row(128)[0], 127);
  EXPECT_EQ(row(254)[0], 253);
  for (int i = 1; i < 255; ++i) EXPECT_EQ(row(i)[3], 255);
  // The buffer equals what ColourBarPixels builds for an equal two-step scale over 256 rows.
  std::vector<unsigned char> same = ulvo::ColourBarPixels(kRedToBlue, 256);
  EXPECT_TRUE(std::equal(same.begin(), same.end(), bar.get()));
}

TEST(ColourBar, NeedsAScaleAndBins) {
  MeshComparison empty;
  int width = 0, height = 0;
  // A comparison with no meshes gives null without a check on its output. An unknown scale gives
  // null with this exact message.
  EXPECT_EQ(empty.GenColorbarBuf("RedBlue", width, height), nullptr);
  ColouredComparison c(ThreeLevels());
  ASSERT_TRUE(c.ok);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(c.comparison.GenColorbarBuf("Gray", width, height), nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "MeshComparison::GenColorbarBuf(), [Gray] color scale is not exist!\n");
}

// Rows below a scale's first step have no colour to take: they stay empty.
TEST(ColourBar, RowsBelowTheFirstStepStayTransparent) {
  const ColorScale scale = {{0.5f, COLOR3UC{0, 255, 0}}, {1.0f, COLOR3UC{0, 0, 255}}};
  // With 8 rows, rows 0 to 3 fall below t = 0.5 and keep alpha 0. Row 5 is t = 0.625, a quarter of
  // the way from green to blue, so green is 255 - 63.75, truncated to 191.
  const std::vector<unsigned char> bar = ulvo::ColourBarPixels(scale, 8);
  EXPECT_EQ(bar[0 * 4 + 3], 0);
  EXPECT_EQ(bar[3 * 4 + 3], 0);
  EXPECT_EQ(bar[4 * 4 + 3], 255);  // the separator of step 0.5
  EXPECT_EQ(bar[5 * 4 + 1], 191);  // green (int)(-255 * 0.25 + 255)
}

// Distances 0.5 and 1.5 in equal numbers: mean 1, deviation 0.5.
MeshData MeanOneDeviationHalf() {
  return comparison_test::HeightField(1, 1, [](float x, float) { return kReferenceHeight + 1 + 0.5f * x; });
}

// The reference label is rendered with OpenCV's simplex Hershey font at scale 1, thickness 1 and
// 8-connected lines, in opaque black on a zeroed transparent canvas, with its baseline on the
// bottom row. The canvas wraps the vector's storage, so putText writes straight into it. The label
// must match byte for byte, and the size must equal getTextSize's width and height, baseline
// excluded.
void ExpectLabel(unsigned char* image, const ulvo::SIZE& size, const std::string& text) {
  ASSERT_NE(image, nullptr) << text;
  int baseline = 0;
  const cv::Size expected = cv::getTextSize(text, cv::FONT_HERSHEY_SIMPLEX, 1.0, 1, &baseline);
  EXPECT_EQ(size.cx, expected.width) << text;
  EXPECT_EQ(size.cy, expected.height) << text;
  std::vector<unsigned char> reference(static_cast<size_t>(expected.width) * expected.height * 4, 0);
  cv::Mat canvas(expected.height, expected.width, CV_8UC4, reference.data());
  cv::putText(canvas, text, cv::Point(0, expected.height - 1), cv::FONT_HERSHEY_SIMPLEX, 1.0,
              cv::Scalar(0, 0, 0, 255), 1, 8, false);
  EXPECT_TRUE(std::equal(reference.begin(), reference.end(), image)) << text;
  // At least one byte of 255 proves that something was drawn, so an empty image cannot pass by
  // matching an empty canvas.
  EXPECT_NE(std::count(reference.begin(), reference.end(), 255), 0) << text;
}

// Each label and the outer array are freed with delete[]; a null entry is deleted harmlessly.
void ReleaseLabels(unsigned char** labels, int n) {
  for (int i = 0; i < n; ++i) delete[] labels[i];
  delete[] labels;
}

TEST(ColourBarText, LabelsRunFromMeanMinusToMeanPlusKDeviations) {
  ColouredComparison c(MeanOneDeviationHalf());
  ASSERT_TRUE(c.ok);
  ulvo::SIZE sizes[5] = {};
  // With k = 2, mean 1 and deviation 0.5, the five labels run from 1 - 1 = 0 to 1 + 1 = 2 in steps
  // of 0.5, printed with six decimals.
  unsigned char** labels = c.comparison.GenColorbarText(2, 5, sizes, false);
  ASSERT_NE(labels, nullptr);
  const char* expected[] = {"0.000000", "0.500000", "1.000000", "1.500000", "2.000000"};
  for (int i = 0; i < 5; ++i) ExpectLabel(labels[i], sizes[i], expected[i]);
  ReleaseLabels(labels, 5);
}

TEST(ColourBarText, SymmetricLabelsShowOffsetsFromTheMean) {
  ColouredComparison c(MeanOneDeviationHalf());
  ASSERT_TRUE(c.ok);
  ulvo::SIZE sizes[5] = {};
  // Symmetric labels show offsets from the mean, -1 to 1, in steps of 0.5.
  unsigned char** labels = c.comparison.GenColorbarText(2, 5, sizes, true);
  ASSERT_NE(labels, nullptr);
  const char* expected[] = {"-1.000000", "-0.500000", "0.000000", "0.500000", "1.000000"};
  for (int i = 0; i < 5; ++i) ExpectLabel(labels[i], sizes[i], expected[i]);
  ReleaseLabels(labels, 5);

  ulvo::SIZE four[4] = {};
  // With four symmetric labels, the second is the zero offset and the last entry is null.
  labels = c.comparison.GenColorbarText(2, 4, four, true);
  ASSERT_NE(labels, nullptr);
  EXPECT_EQ(labels[3], nullptr);
  ExpectLabel(labels[1], four[1], "0.000000");
  ReleaseLabels(labels, 4);
}

TEST(ColourBarText, RefusesWithoutSizesMeshesOrTwoLabels) {
  ColouredComparison c(MeanOneDeviationHalf());
  ASSERT_TRUE(c.ok);
  ulvo::SIZE sizes[2] = {};
  // Null is returned for a null size array, for fewer than two labels, and for a comparison with
  // no meshes.
  EXPECT_EQ(c.comparison.GenColorbarText(2, 5, nullptr, false), nullptr);
  EXPECT_EQ(c.comparison.GenColorbarText(2, 1, sizes, false), nullptr);
  MeshComparison empty;
  EXPECT_EQ(empty.GenColorbarText(2, 2, sizes, false), nullptr);
}

TEST(ColourBarText, StepLabelsOfANamedScale) {
  ColouredComparison c(MeanOneDeviationHalf());
  ASSERT_TRUE(c.ok);
  ulvo::SIZE sizes[2] = {};
  // The named-scale overload gives one label per step: steps 0 and 1 map to the mean ± 2 * 0.5,
  // that is 0 and 2.
  unsigned char** labels = c.comparison.GenColorbarText(2, std::string("RedBlue"), sizes);
  ASSERT_NE(labels, nullptr);
  ExpectLabel(labels[0], sizes[0], "0.000000");
  ExpectLabel(labels[1], sizes[1], "2.000000");
  ReleaseLabels(labels, 2);
}

}  // namespace
