// Distances with analytic answers (a plane against the same plane offset,
// concentric spheres, identical meshes), the octree level choice, the
// histogram and its CSV export.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>

#include "comparison/comparison_loading.h"
#include "comparison/histogram.h"
#include "support/message_box_capture.h"
#include "tarvel3d/mesh_comparison.h"
#include "tarvel3d/mesh_files.h"

namespace {

using comparison_test::LoadedComparison;
using comparison_test::MeshData;
using comparison_test::WriteMeshFile;
using test_support::MessageBoxCapture;
using ::testing::HasSubstr;
using ulvo::MeshComparison;

// Each case names its test through the instantiation's name generator, and offset is the compared
// plane's height above the reference plane, which lies at height 0.
struct PlaneCase {
  const char* name;
  float offset;
};

class PlaneOffset : public ::testing::TestWithParam<PlaneCase> {};

// Every compared vertex lies exactly |d| above or below the reference plane,
// inside its extent: mean d, deviation 0, and all values equal.
TEST_P(PlaneOffset, GivesSignedDistanceOfTheOffset) {
  const float d = GetParam().offset;
  // The compared plane has half-extent 30 against the reference's 50. So even a vertex on its edge
  // stands over the reference surface and gets a perpendicular distance, not one to the
  // reference's border.
  LoadedComparison loaded(comparison_test::Plane(20, 50, 0), comparison_test::Plane(15, 30, d));
  ASSERT_TRUE(loaded.ok);
  ::testing::internal::CaptureStdout();
  // With true, the octree level is chosen and printed as BEST OCTREE LEVEL. With false,
  // ConcentricSpheres expects the default level 7 to be printed.
  ASSERT_TRUE(loaded.comparison.ComputeMeshDistances(true));
  loaded.comparison.GenHistogram(8);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // The mean uses fixed notation with six decimals, so -2.5f must appear as "-2.500000" and 12.0f
  // as "12.000000".
  std::ostringstream expected;
  expected << "[ComputeDistances] Mean distance = " << std::fixed;
  expected.precision(6);
  expected << d << " / std deviation = 0.000000\n";
  EXPECT_THAT(out, HasSubstr(expected.str()));
  std::ostringstream range;
  // This stream is not fixed, so the bounds use default formatting: 0.75, -2.5 and 12, which are
  // the forms GenHistogram is expected to print.
  range << "Mesh Comparison - Distances:\nMin = " << d << "\nMax = " << d << "\n";
  EXPECT_THAT(out, HasSubstr(range.str()));
}

// The "Below" case checks the sign: a compared plane under the reference must give a negative
// mean, Min and Max.
INSTANTIATE_TEST_SUITE_P(Cases, PlaneOffset,
                         ::testing::Values(PlaneCase{"Above", 0.75f}, PlaneCase{"Below", -2.5f},
                                           PlaneCase{"FarAbove", 12.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Reads "<key> = <number>" from text.
double ValueAfter(const std::string& text, const std::string& key) {
  // Only the first occurrence of key is read, so for "Min = " this is the first such line of the
  // captured text.
  const size_t at = text.find(key);
  EXPECT_NE(at, std::string::npos) << key << " in " << text;
  // A missing key gives NaN rather than calling stod on an out-of-range offset, so the failure
  // above is followed by failing comparisons, not an exception. stod reads only the leading
  // number, so "-4.001 / std deviation = ..." yields -4.001.
  return at == std::string::npos ? NAN : std::stod(text.substr(at + key.size()));
}

// A sphere of radius 6 inside one of radius 10 (both about the origin): every
// compared vertex is 4 inside the reference surface, so its signed distance
// is -4 up to the sag of the reference's flat triangles.
TEST(ConcentricSpheres, GiveTheRadiusDifference) {
  // The reference sphere is subdivided more finely (5 against 3), which keeps its flat triangles
  // close to radius 10 and inside the 0.01 tolerance used below.
  LoadedComparison loaded(comparison_test::Sphere(10, 5), comparison_test::Sphere(6, 3));
  ASSERT_TRUE(loaded.ok);
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(loaded.comparison.ComputeMeshDistances(false));
  loaded.comparison.GenHistogram(4);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // The false argument to ComputeMeshDistances makes it use the default level instead of searching
  // for one.
  EXPECT_THAT(out, HasSubstr("Compute Mesh Distances, DEFAULT OCTREE LEVEL = 7\n"));
  EXPECT_NEAR(ValueAfter(out, "Mean distance = "), -4.0, 0.01);
  EXPECT_LT(ValueAfter(out, "std deviation = "), 0.005);
  EXPECT_NEAR(ValueAfter(out, "Min = "), -4.0, 0.01);
  EXPECT_NEAR(ValueAfter(out, "Max = "), -4.0, 0.01);
}

// Zero distances leave Min equal to Max, and a zero-width range puts nothing in any bin.
// CountHistogram(field, 1, 1, 3) shows the same thing below.
TEST(IdenticalMeshes, HaveZeroDistanceAndAnEmptyHistogram) {
  const MeshData mesh = comparison_test::BumpySurface(30, 20);
  LoadedComparison loaded(mesh, mesh);
  ASSERT_TRUE(loaded.ok);
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(loaded.comparison.ComputeMeshDistances(true));
  loaded.comparison.GenHistogram(256);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("[ComputeDistances] Mean distance = 0.000000 / std deviation = 0.000000\n"));
  EXPECT_THAT(out, HasSubstr("Mesh Comparison - Distances:\nMin = 0\nMax = 0\n"));
  test_support::TempFolder folder;
  const std::string csv = folder.Path("histogram.csv");
  ASSERT_TRUE(loaded.comparison.ExportToCSV(csv.c_str()));
  std::ifstream in(csv);
  std::string line;
  size_t lines = 0;
  // The bins are numbered from 1, so the k-th line must start with "k,0,". Exactly 256 lines must
  // follow for GenHistogram(256).
  while (std::getline(in, line)) {
    ++lines;
    EXPECT_THAT(line, ::testing::StartsWith(std::to_string(lines) + ",0,"));
  }
  EXPECT_EQ(lines, 256u);
}

TEST(BestOctreeLevel, IsOneOfTheCandidatesAndPrinted) {
  LoadedComparison loaded(comparison_test::Sphere(10, 4), comparison_test::Sphere(9, 4));
  ASSERT_TRUE(loaded.ok);
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(loaded.comparison.ComputeMeshDistances(true));
  const std::string out = ::testing::internal::GetCapturedStdout();
  // The printed level is read as a number and must lie between 6 and 8.
  const double level = ValueAfter(out, "Compute Mesh Distances, BEST OCTREE LEVEL = ");
  EXPECT_GE(level, 6);
  EXPECT_LE(level, 8);
}

// A flat reference triangle lying exactly on an inner octree cell boundary is
// missed by CCCoreLib's mesh/octree intersection (all distances NaN); the
// reference planes here sit off the boundaries of the compared clouds' cubes.
constexpr float kReferenceHeight = -0.5f;

// Counts over the distances of a plane tilted against the reference: every
// vertex is counted once, so the bins sum to the vertex count.
TEST(Histogram, CountsSumToTheVertexCount) {
  // The compared surface is z = 0.1x + 0.02y, tilted, so its distances to the flat reference at
  // -0.5 spread over a range rather than sharing one value.
  const MeshData compared =
      comparison_test::HeightField(24, 20, [](float x, float y) { return 0.1f * x + 0.02f * y; });
  LoadedComparison loaded(comparison_test::Plane(30, 40, kReferenceHeight), compared);
  ASSERT_TRUE(loaded.ok);
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(loaded.comparison.ComputeMeshDistances(true));
  loaded.comparison.GenHistogram(37);
  const std::string out = ::testing::internal::GetCapturedStdout();
  test_support::TempFolder folder;
  const std::string csv = folder.Path("histogram.csv");
  ASSERT_TRUE(loaded.comparison.ExportToCSV(csv.c_str()));

  // The CSV reads back: 37 lines "<bin>,<count>,<lo>,<hi>," with adjacent
  // bins sharing bounds from Min to Max.
  std::ifstream in(csv);
  std::string line;
  uint64_t total = 0;
  int bin = 0;
  // The first bin's lower bound must equal the printed Min. Each following lower bound must equal
  // the previous upper bound, and the last upper bound is checked against Max after the loop.
  double previousHi = ValueAfter(out, "Min = ");
  while (std::getline(in, line)) {
    ++bin;
    std::istringstream fields(line);
    std::string index, count, lo, hi, rest;
    ASSERT_TRUE(std::getline(fields, index, ','));
    ASSERT_TRUE(std::getline(fields, count, ','));
    ASSERT_TRUE(std::getline(fields, lo, ','));
    ASSERT_TRUE(std::getline(fields, hi, ','));
    // The line ends in a comma, so after four fields the stream is empty and a fifth getline
    // fails. Any extra field would make it succeed.
    EXPECT_FALSE(std::getline(fields, rest, ',')) << line;
    EXPECT_EQ(line.back(), ',');
    EXPECT_EQ(std::stoi(index), bin);
    total += std::stoul(count);
    // A tolerance of 1e-4 allows for the six significant digits the CSV prints its bounds with.
    EXPECT_NEAR(std::stod(lo), previousHi, 1e-4);
    previousHi = std::stod(hi);
  }
  EXPECT_EQ(bin, 37);
  // This sum holds only if every distance is finite and falls within [Min, Max], including the
  // maximum, which CountHistogram puts into the last bin.
  EXPECT_EQ(total, compared.vertices.size()) << out;
  EXPECT_NEAR(previousHi, ValueAfter(out, "Max = "), 1e-4);
}

// Counts read back from the CSV export.
std::vector<uint32_t> CsvCounts(MeshComparison& comparison) {
  test_support::TempFolder folder;
  const std::string csv = folder.Path("histogram.csv");
  std::vector<uint32_t> counts;
  if (!comparison.ExportToCSV(csv.c_str())) return counts;
  std::ifstream in(csv);
  std::string line;
  while (std::getline(in, line)) counts.push_back(std::stoul(line.substr(line.find(',') + 1)));
  return counts;
}

TEST(Histogram, SecondCallCountsFromZeroAndTheImageShowsTheCounts) {
  LoadedComparison loaded(comparison_test::Plane(10, 20, kReferenceHeight),
                          comparison_test::HeightField(10, 10, [](float x, float) { return 0.1f * x; }));
  ASSERT_TRUE(loaded.ok);
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(loaded.comparison.ComputeMeshDistances(false));
  loaded.comparison.GenHistogram(5);
  // A second call must recount rather than add to the previous counts. Otherwise the bins would
  // sum to 242 instead of 121.
  loaded.comparison.GenHistogram(5);
  const std::vector<uint32_t> counts = CsvCounts(loaded.comparison);
  ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(counts.size(), 5u);
  EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0u), 121u);

  int width = 0, height = 0;
  // The image is a new[] array owned by the caller and freed through unique_ptr<unsigned char[]>.
  // It has one column per bin and 4 bytes per pixel, stored row by row.
  std::unique_ptr<unsigned char[]> image(loaded.comparison.GenHistogramImg(width, height));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(width, 5);
  EXPECT_EQ(height, 5);
  const uint32_t largest = *std::max_element(counts.begin(), counts.end());
  for (int column = 0; column < 5; ++column) {
    // The bar height is floor(4 / largest * count). The largest bin gets 4 rows, and a bin with
    // half as many gets 2.
    const int bar = static_cast<int>(4.0f / largest * counts[column]);
    for (int row = 0; row < 5; ++row) {
      const unsigned char* pixel = &image[(row * 5 + column) * 4];
      // Bars grow from the bottom row (row 4) upwards. With bar 4, rows 1 to 4 are white in all
      // four bytes and row 0 is black.
      const unsigned char expected = row >= 5 - bar ? 255 : 0;
      for (int byte = 0; byte < 4; ++byte) EXPECT_EQ(pixel[byte], expected) << row << "," << column;
    }
  }
  MeshComparison empty;
  // A comparison without meshes or a histogram gives no image, and width and height are not
  // checked here.
  EXPECT_EQ(empty.GenHistogramImg(width, height), nullptr);
}

TEST(CountHistogram, MaximumFallsIntoTheLastBin) {
  // A shared field is released, never deleted.
  std::unique_ptr<CCCoreLib::ScalarField, void (*)(CCCoreLib::ScalarField*)> shared(
      new CCCoreLib::ScalarField("Default"), [](CCCoreLib::ScalarField* f) { f->release(); });
  // link() takes the one reference that the deleter's release() gives back.
  shared->link();
  CCCoreLib::ScalarField& field = *shared;
  for (float v : {0.0f, 1.0f, 2.0f, NAN, 5.0f, -1.0f}) field.addElement(v);
  // With the range [0, 2] in 2 bins, 0 goes into bin 0, while 1 and the maximum 2 go into bin 1.
  // NaN, 5 and -1 are counted nowhere.
  const std::vector<uint32_t> bins = ulvo::CountHistogram(field, 0, 2, 2);
  ASSERT_EQ(bins.size(), 2u);
  EXPECT_EQ(bins[0], 1u);
  EXPECT_EQ(bins[1], 2u);
  // A zero-width range gives the requested number of bins, all zero. A request for zero bins gives
  // an empty vector.
  EXPECT_EQ(ulvo::CountHistogram(field, 1, 1, 3), std::vector<uint32_t>(3, 0));
  EXPECT_TRUE(ulvo::CountHistogram(field, 0, 2, 0).empty());
}

TEST(HistogramCsv, WritesBinBoundsInDefaultFormat) {
  test_support::TempFolder folder;
  const std::string csv = folder.Path("histogram.csv");
  // Two bins over [0, 2] get the bounds 0 to 1 and 1 to 2, and each line ends in a comma.
  ASSERT_TRUE(ulvo::WriteHistogramCsv(csv.c_str(), {3, 4}, 0, 2));
  std::ifstream in(csv);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "1,3,0,1,\n2,4,1,2,\n");
  // The second write replaces the first file instead of appending to it. Bounds print with six
  // significant digits, so -0.1234567 becomes -0.123457 and 1/3 becomes 0.333333.
  ASSERT_TRUE(ulvo::WriteHistogramCsv(csv.c_str(), {7}, -0.1234567f, 1.0f / 3));
  std::ifstream again(csv);
  std::stringstream replaced;
  replaced << again.rdbuf();
  EXPECT_EQ(replaced.str(), "1,7,-0.123457,0.333333,\n");
}

// No box from the library (the application shows its own), but a log line
// and the reason for the caller.
TEST(HistogramCsv, UnwritableFolderLogsWhyWithoutABox) {
  // The capture records any message box shown while it is alive, and this covers both failing
  // writes.
  MessageBoxCapture boxes;
  EXPECT_FALSE(ulvo::WriteHistogramCsv("/nonexistent/folder/h.csv", {1}, 0, 1));
  LoadedComparison loaded(comparison_test::Plane(4, 4, 0), comparison_test::Plane(4, 4, 1));
  ASSERT_TRUE(loaded.ok);
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(loaded.comparison.ExportToCSV("/nonexistent/folder/h.csv"));
  const std::string out = ::testing::internal::GetCapturedStdout();
  // The reason includes the system's error text for the missing folder. The same text must be in
  // the log line and in GetMeshFileError().
  const std::string reason =
      "cannot create a file beside /nonexistent/folder/h.csv: No such file or directory";
  EXPECT_THAT(out, HasSubstr("MeshComparison::ExportToCSV() failure! " + reason + "\n"));
  EXPECT_EQ(GetMeshFileError(), reason);
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST(HistogramCsv, NeedsBothMeshes) {
  MeshComparison empty;
  test_support::TempFolder folder;
  const std::string csv = folder.Path("histogram.csv");
  // Without meshes, the export fails before creating the file and leaves a non-empty error
  // message.
  EXPECT_FALSE(empty.ExportToCSV(csv.c_str()));
  EXPECT_STRNE(GetMeshFileError(), "");
  EXPECT_FALSE(std::filesystem::exists(csv));
}

TEST(ApproximateDistances, AreUnsignedAndNearTheOffset) {
  LoadedComparison loaded(comparison_test::Plane(20, 50, 0), comparison_test::Plane(10, 30, -3));
  ASSERT_TRUE(loaded.ok);
  ::testing::internal::CaptureStdout();
  // The compared plane is 3 below the reference, but approximate distances are unsigned, so the
  // mean is near +3. The tolerance of 1 allows for counting whole octree cells.
  ASSERT_TRUE(loaded.comparison.ComputeMeshAproxDistance());
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NEAR(ValueAfter(out, "[computeApproxDistances] Mean distance = "), 3.0, 1.0);
}

}  // namespace
