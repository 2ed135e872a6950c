/*
 * Unit tests of ulvo::DepthmapProcess: its construction from a ScannerProcessContext, the Process
 * filter run on each frame, and the DepthRangeEvaluation histogram. Each test builds a Frame whose
 * pixels hold the point (1, 2, z) and a depth value of z times 10. Filters are switched through
 * the Set functions on the opaque context before Process is called. Process clears points outside
 * [depthMin, depthMax] and can also drop edges, faint columns and short runs. Unless nothing is
 * left, it then repaints the colour buffer from a 256-entry table indexed by the point depth.
 */
#include "tarvel3d/depthmap_process.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "reconstruction/scan/depthmap_process_context.h"
#include "reconstruction/scan/scanner_process_context.h"

namespace {

// A frame of points all at one depth, with depth in 100 um units.
struct Frame {
  int width, height;
  std::vector<unsigned short> depth;
  std::vector<float> points;
  std::vector<unsigned char> colour;
  // Colour starts at 0xAB everywhere, so a test can tell whether Process painted it.
  Frame(int w, int h, float z)
      : width(w), height(h), depth(w * h), points(3 * w * h), colour(3 * w * h, 0xAB) {
    for (int i = 0; i < w * h; ++i) Set(i, z);
  }
  // Only z varies. The depth value is z times 10, truncated, so 99.999 gives 999 and 250.001 gives
  // 2500.
  void Set(int i, float z) {
    points[3 * i] = 1.0f;
    points[3 * i + 1] = 2.0f;
    points[3 * i + 2] = z;
    depth[i] = static_cast<unsigned short>(z * 10.0f);
  }
  // A point counts as cleared when all three coordinates are zero.
  bool PointCleared(int i) const {
    return points[3 * i] == 0.0f && points[3 * i + 1] == 0.0f && points[3 * i + 2] == 0.0f;
  }
};

class DepthmapTest : public ::testing::Test {
 protected:
  ScannerProcessContext scanner{};
  void SetUp() override {
    // The window that each DepthmapProcess built from this fixture copies at construction.
    scanner.depthMin = 100;
    scanner.depthMax = 250;
  }
  // context is an untyped pointer in the public class; the tests cast it to read internal state.
  DepthmapProcessContext* Ctx(ulvo::DepthmapProcess& p) {
    return static_cast<DepthmapProcessContext*>(p.context);
  }
};

TEST(DepthColorTable, SegmentsStartAndEndAtTheirValues) {
  ulvo::DepthmapProcess p(1, 1, nullptr);
  // The constructor accepts a null scanner context and still builds the table. The test checks the
  // first and last entry of each segment, with the values taken as given.
  const uint32_t* table = static_cast<DepthmapProcessContext*>(p.context)->colorTable;
  struct Entry {
    int index;
    uint32_t value;
  };
  for (Entry e : {Entry{0, 0x000008}, Entry{32, 0x0020C8}, Entry{33, 0x0024C7}, Entry{64, 0x00A0A8},
                  Entry{65, 0x00A2A5}, Entry{95, 0x00DE4B}, Entry{96, 0x00E046}, Entry{127, 0xF8FF08},
                  Entry{128, 0xFFFF00}, Entry{159, 0xFF8300}, Entry{160, 0xFF7C00}, Entry{191, 0xFF003E},
                  Entry{192, 0xFF0040}, Entry{223, 0xFF3EFA}, Entry{224, 0xFF3FFF}, Entry{255, 0xFFF9FF}}) {
    EXPECT_EQ(table[e.index], e.value) << "entry " << e.index;
  }
}

TEST_F(DepthmapTest, ConstructorCopiesWindowAndStartValues) {
  ulvo::DepthmapProcess p(4, 3, &scanner);
  scanner.depthMin = 1;  // later changes of the scanner do not reach the filter
  EXPECT_EQ(Ctx(p)->depthMin, 100);
  EXPECT_EQ(Ctx(p)->depthMax, 250);
  // Starting filter state: edge removal off, column threshold 1000, run filter off.
  EXPECT_EQ(Ctx(p)->removeDepthDetail, 0);
  EXPECT_EQ(Ctx(p)->externalNoise, 1000);
  EXPECT_EQ(Ctx(p)->nearObjectRun, 0);
}

TEST_F(DepthmapTest, FrameOutsideWindowIsClearedAndColourLeftAlone) {
  ulvo::DepthmapProcess p(4, 3, &scanner);
  Frame f(4, 3, 300.0f);
  // Process returns true even when nothing is left; the depth sum is then 0 and the colour pass is
  // skipped.
  EXPECT_TRUE(p.Process(f.depth.data(), f.points.data(), f.colour.data()));
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(f.depth[i], 0);
    EXPECT_TRUE(f.PointCleared(i));
  }
  EXPECT_EQ(Ctx(p)->depthSum, 0.0f);
  EXPECT_EQ(f.colour, std::vector<unsigned char>(36, 0xAB));
}

TEST_F(DepthmapTest, WindowIsInclusiveOnPointDepth) {
  ulvo::DepthmapProcess p(4, 1, &scanner);
  // With the column filter off, only the window acts: 100 and 250 are kept, 99.999 and 250.001 are
  // cleared in both the points and the depth image.
  SetRemoveExternalNoise(p.context, 0);
  Frame f(4, 1, 150.0f);
  f.Set(0, 100.0f);
  f.Set(1, 99.999f);
  f.Set(2, 250.0f);
  f.Set(3, 250.001f);
  p.Process(f.depth.data(), f.points.data(), f.colour.data());
  EXPECT_FALSE(f.PointCleared(0));
  EXPECT_TRUE(f.PointCleared(1));
  EXPECT_FALSE(f.PointCleared(2));
  EXPECT_TRUE(f.PointCleared(3));
  EXPECT_EQ(f.depth[1], 0);
  EXPECT_EQ(f.depth[3], 0);
}

TEST_F(DepthmapTest, ColourFollowsPointDepthAcrossTheWindow) {
  ulvo::DepthmapProcess p(3, 1, &scanner);
  // The colour index is 255 minus the scaled offset into the window, so the near limit gets entry
  // 255 and the far limit entry 0.
  SetRemoveExternalNoise(p.context, 0);
  Frame f(3, 1, 100.0f);
  f.Set(1, 250.0f);
  f.Set(2, 175.0f);
  p.Process(f.depth.data(), f.points.data(), f.colour.data());
  const uint32_t* table = Ctx(p)->colorTable;
  auto colourOf = [&](int i) {
    return static_cast<uint32_t>(f.colour[3 * i] | f.colour[3 * i + 1] << 8 | f.colour[3 * i + 2] << 16);
  };
  EXPECT_EQ(colourOf(0), table[255]);
  EXPECT_EQ(colourOf(1), table[0]);
  EXPECT_EQ(f.colour[3], 8);                 // low byte of entry 0 comes first
  EXPECT_EQ(colourOf(2), table[255 - 127]);  // (175 - 100) * 255 / 150 = 127.5
}

TEST_F(DepthmapTest, ColumnFilterClearsFaintColumnsButKeepsPointsAndColour) {
  ulvo::DepthmapProcess p(2, 1, &scanner);
  // Each column is one pixel tall. Column 0 sums to 999, below the default threshold of 1000, so
  // its depth is zeroed; column 1, at exactly 1000, survives. The point of pixel 0 is kept and
  // colour is read from points, so pixel 0 is still painted.
  Frame f(2, 1, 120.0f);
  f.depth[0] = 999;
  f.depth[1] = 1000;
  p.Process(f.depth.data(), f.points.data(), f.colour.data());
  EXPECT_EQ(f.depth[0], 0);
  EXPECT_EQ(f.depth[1], 1000);
  EXPECT_FALSE(f.PointCleared(0));
  EXPECT_NE(f.colour[0], 0xAB);  // painted from the point that stayed
}

TEST_F(DepthmapTest, RunFilterKeepsClosedRunsOfTheMinimumLength) {
  ulvo::DepthmapProcess p(10, 1, &scanner);
  SetRemoveExternalNoise(p.context, 0);
  SetRemoveNearObjectNoise(p.context, 3);
  Frame f(10, 1, 120.0f);
  // Pixels 1 to 2 form a run of length 2, too short. Pixels 4 to 6 reach the minimum of 3. Pixels
  // 8 to 9 reach the row end without a zero closing them, so they are dropped.
  const unsigned short row[10] = {0, 5, 5, 0, 5, 5, 5, 0, 5, 5};
  std::memcpy(f.depth.data(), row, sizeof(row));
  p.Process(f.depth.data(), f.points.data(), f.colour.data());
  const std::vector<unsigned short> expect = {0, 0, 0, 0, 5, 5, 5, 0, 0, 0};
  EXPECT_EQ(f.depth, expect);
  // The run filter zeroes depth only; the point of pixel 1 stays.
  EXPECT_FALSE(f.PointCleared(1));
  // depthSum is the remaining depth divided by 30000: 3 × 5 / 30000.
  EXPECT_NEAR(Ctx(p)->depthSum, 15.0f / 30000.0f, 1e-9f);
}

TEST_F(DepthmapTest, EdgeFilterDropsTheStepBetweenTwoDepthsOnly) {
  scanner.depthMin = 100;
  scanner.depthMax = 1200;
  // A 40x20 frame stepping from 300 to 900 between columns 19 and 20; the widened window keeps
  // both sides.
  const int w = 40, h = 20;
  ulvo::DepthmapProcess p(w, h, &scanner);
  SetRemoveExternalNoise(p.context, 0);
  SetRemoveDepthDetail(p.context, 1);
  Frame f(w, h, 300.0f);
  for (int r = 0; r < h; ++r) {
    for (int c = w / 2; c < w; ++c) f.Set(r * w + c, 900.0f);
  }
  p.Process(f.depth.data(), f.points.data(), f.colour.data());
  for (int r = 0; r < h; ++r) {
    // Both columns beside the step are cleared, while columns 2 and 37, away from it, keep their
    // points.
    EXPECT_TRUE(f.PointCleared(r * w + w / 2)) << r;
    EXPECT_TRUE(f.PointCleared(r * w + w / 2 - 1)) << r;
    EXPECT_FALSE(f.PointCleared(r * w + 2)) << r;
    EXPECT_FALSE(f.PointCleared(r * w + w - 3)) << r;
  }
}

class DepthRangeTest : public DepthmapTest {
 protected:
  // An all-zero 8x4 depth image and an area covering the whole frame.
  static constexpr int kW = 8, kH = 4;
  std::vector<unsigned short> depth = std::vector<unsigned short>(kW * kH, 0);
  ulvo::AreaRect whole{0, kH, kW, 0};
};

TEST_F(DepthRangeTest, AllZeroFrameRatesZero) {
  ulvo::DepthmapProcess p(kW, kH, &scanner);
  // As these tests use them, the arguments are: depth image, band count, column and row step,
  // area, minimum samples per band, and a scale applied to the window.
  EXPECT_EQ(p.DepthRangeEvaluation(depth.data(), 30, 1, 1, whole, 1, 1.0f), 0);
}

TEST_F(DepthRangeTest, BandsOfFiveMmWithEdgesCountingNowhere) {
  ulvo::DepthmapProcess p(kW, kH, &scanner);
  // Band 29 spans 245..250; 247 counts there, 250 (an edge) nowhere.
  for (int i = 0; i < 3; ++i) depth[i] = 247;
  for (int i = 3; i < 10; ++i) depth[i] = 250;
  // Three samples of 247 fall in band 29, since (247 - 100) / 5 = 29.4; the seven at 250 count
  // nowhere. A minimum of 3 is therefore met and a minimum of 4 is not, which returns 0.
  EXPECT_EQ(p.DepthRangeEvaluation(depth.data(), 30, 1, 1, whole, 3, 1.0f), 29);
  EXPECT_EQ(p.DepthRangeEvaluation(depth.data(), 30, 1, 1, whole, 4, 1.0f), 0);
}

TEST_F(DepthRangeTest, TiesGoToTheLowerBandAndScaleAppliesToTheWindow) {
  ulvo::DepthmapProcess p(kW, kH, &scanner);
  // Scale 10: window 1000..2500 in 100 um units, bands of 50.
  for (int i = 0; i < 4; ++i) depth[i] = 2020;  // band 20
  for (int i = 4; i < 8; ++i) depth[i] = 1130;  // band 2
  // Band 20 and band 2 hold four samples each; the tie returns 2.
  EXPECT_EQ(p.DepthRangeEvaluation(depth.data(), 30, 1, 1, whole, 1, 10.0f), 2);
}

TEST_F(DepthRangeTest, SamplesOnlyTheGridOfSteps) {
  ulvo::DepthmapProcess p(kW, kH, &scanner);
  depth[1 * kW + 1] = 202;  // not on the 2 x 2 sampling grid from (0, 0)
  EXPECT_EQ(p.DepthRangeEvaluation(depth.data(), 30, 2, 2, whole, 1, 1.0f), 0);
  depth[2 * kW + 2] = 202;
  // (202 - 100) / 5 = 20.4, which is band 20.
  EXPECT_EQ(p.DepthRangeEvaluation(depth.data(), 30, 2, 2, whole, 1, 1.0f), 20);
}

TEST_F(DepthRangeTest, AreaBeyondTheFrameIsClipped) {
  ulvo::DepthmapProcess p(kW, kH, &scanner);
  depth[kW * kH - 1] = 202;
  // Bounds far outside the 8x4 frame, including negative ones, are clipped to it, so the last
  // pixel is still sampled.
  const ulvo::AreaRect huge{-100, 100000, 100000, -5};
  EXPECT_EQ(p.DepthRangeEvaluation(depth.data(), 30, 1, 1, huge, 1, 1.0f), 20);
}

TEST_F(DepthRangeTest, UnusableArgumentsAreRefused) {
  ulvo::DepthmapProcess p(kW, kH, &scanner);
  std::fill(depth.begin(), depth.end(), 200);
  // A band count or step of zero or less gives 0.
  EXPECT_EQ(p.DepthRangeEvaluation(depth.data(), 0, 1, 1, whole, 1, 1.0f), 0);
  EXPECT_EQ(p.DepthRangeEvaluation(depth.data(), -3, 1, 1, whole, 1, 1.0f), 0);
  // 150 units spread over 200 bands.
  EXPECT_EQ(p.DepthRangeEvaluation(depth.data(), 200, 1, 1, whole, 1, 1.0f), 0);  // band < 1 unit
  EXPECT_EQ(p.DepthRangeEvaluation(depth.data(), 30, 0, 1, whole, 1, 1.0f), 0);
  EXPECT_EQ(p.DepthRangeEvaluation(depth.data(), 30, 1, -1, whole, 1, 1.0f), 0);
}

TEST_F(DepthmapTest, ZeroWidthWindowColoursWithoutDividingByZero) {
  // With depthMin equal to depthMax, the colour scaling has a zero range. The test expects entry
  // 255, the same as for a point at the near limit.
  scanner.depthMin = scanner.depthMax = 150;
  ulvo::DepthmapProcess p(2, 1, &scanner);
  SetRemoveExternalNoise(p.context, 0);
  Frame f(2, 1, 150.0f);
  p.Process(f.depth.data(), f.points.data(), f.colour.data());
  const uint32_t top = Ctx(p)->colorTable[255];
  EXPECT_EQ(f.colour[0], top & 0xFF);
  EXPECT_EQ(f.colour[2], (top >> 16) & 0xFF);
}

}  // namespace
