/*
 * Checks GrainVolume and ColorGrainVolume, which keep voxels in grains drawn from a fixed pool.
 * The tests cover geometry and pool size from the constructor, the running weighted average of
 * truncated signed distance and colour per voxel, the weight cap and saturation, skipping points
 * whose splat leaves the volume, data limits, reset, and what happens once the pool is full. Most
 * tests use a 64-voxel cube where world and voxel coordinates coincide, integrate single points
 * through IntegrateOne and read voxels back with VoxelAt. The final test checks the per-row splat
 * terms against the full dot products bit for bit.
 */
#include "reconstruction/fusion/grain_volume.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "reconstruction/fusion/tsdf_integration.h"
#include "support/synthetic_surfaces.h"

namespace {

const double kIdentity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

// A 64^3-voxel volume of 1 mm voxels whose voxel (i, j, k) lies at world
// (i, j, k) mm, so world points are voxel coordinates.
template <typename Volume>
std::unique_ptr<Volume> UnitVolume(unsigned memoryMB = 16) {
  // A centre of 32,32,32 with 64 voxels of 1 mm puts the volume's corner at the origin, which is
  // what places voxel (i, j, k) at world (i, j, k).
  auto v = std::make_unique<Volume>(1.0f, 64, 64, 64, 32.0f, 32.0f, 32.0f, memoryMB);
  v->Set3DDataCharacteristics(1.0f, 1.0f);
  v->SetColorSpreadRange(0.5f);
  return v;
}

// Integrates one point at the identity pose, in black when no colour is given, then merges its
// limits into the volume's, since Integrate only fills the DataLimits it is handed.
template <typename Volume>
bool IntegrateOne(Volume* v, float x, float y, float z, float nx, float ny, float nz,
                  const uint8_t bgr[3] = nullptr) {
  const float p[3] = {x, y, z}, n[3] = {nx, ny, nz};
  const uint8_t grey[3] = {0, 0, 0};
  DataLimits limits;
  const bool ok = v->Integrate(kIdentity, p, n, bgr ? bgr : grey, 1, &limits);
  v->dataLimits.Merge(limits);
  return ok;
}

TEST(GrainVolume, GeometryFromTheConstructor) {
  // The pipeline's volume for a 100-250 mm depth window.
  ColorGrainVolume v(1.0f, 5000, 5000, 5000, 0.0f, 0.0f, 175.0f, 64);
  ASSERT_TRUE(v.Usable());
  EXPECT_EQ(v.grainsX, 156);
  EXPECT_EQ(v.dimX, 4992);
  EXPECT_FLOAT_EQ(v.xMin, -2496.0f);
  EXPECT_FLOAT_EQ(v.xMax, 2496.0f);
  EXPECT_FLOAT_EQ(v.zMin, -2321.0f);
  EXPECT_FLOAT_EQ(v.zMax, 2671.0f);
}

TEST(GrainVolume, PoolCapacityFromTheMemoryBudget) {
  const struct {
    unsigned mb;
    int grey, colour;
  } cases[] = {{0, 10922, 1198}, {2000, 10922, 1198}, {1024, 10922, 1198}, {1, 10, 1}, {64, 682, 74}};
  for (const auto& c : cases) {
    GrainVolume grey(1.0f, 64, 64, 64, 0, 0, 0, c.mb);
    ColorGrainVolume colour(1.0f, 64, 64, 64, 0, 0, 0, c.mb);
    EXPECT_EQ(grey.poolCapacity, c.grey) << c.mb << " MB";
    EXPECT_EQ(colour.poolCapacity, c.colour) << c.mb << " MB";
    // A fresh volume's counter already stands at 1, because slot 0 is taken from the start.
    EXPECT_EQ(colour.GrainCounter(), 1);
  }
}

TEST(GrainVolume, UnusableGeometryIsAnError) {
  // 31 voxels is less than one grain of 32, and the other volume has a pitch of 0; both set
  // errorFlag to 1.
  GrainVolume small(1.0f, 31, 64, 64, 0, 0, 0, 16);
  GrainVolume zeroPitch(0.0f, 64, 64, 64, 0, 0, 0, 16);
  EXPECT_EQ(small.errorFlag, 1);
  EXPECT_FALSE(small.Usable());
  EXPECT_EQ(zeroPitch.errorFlag, 1);
  DataLimits limits;
  const float p[3] = {1, 1, 1};
  // An unusable volume refuses to integrate anything.
  EXPECT_FALSE(small.Integrate(kIdentity, p, p, nullptr, 1, &limits));
}

TEST(GrainVolume, DataCharacteristics) {
  const struct {
    float spacing, noise, truncation, splatSq;
  } cases[] = {{1.0f, 1.0f, 3.0f, 2.25f}, {5.0f, 1.0f, 3.0f, 56.25f}, {0.1f, 2.0f, 6.0f, 0.36f}};
  for (const auto& c : cases) {
    GrainVolume v(1.0f, 64, 64, 64, 0, 0, 0, 16);
    v.Set3DDataCharacteristics(c.spacing, c.noise);
    EXPECT_FLOAT_EQ(v.truncation, c.truncation);
    EXPECT_FLOAT_EQ(v.splatRadiusSq, c.splatSq);
    EXPECT_EQ(v.maxWeight, 250);
  }
  auto v = UnitVolume<GrainVolume>();
  // tsdfScale maps the truncation of 3 onto 32768: 32768 / 3 = 10922.667.
  EXPECT_NEAR(v->tsdfScale, 10922.667f, 1e-3f);
}

TEST(GrainVolume, RunningAverageOfTheSignedDistance) {
  auto v = UnitVolume<GrainVolume>();
  // Voxel (16,16,16) lies 1.5 voxels in front of a point at z = 17.5 whose
  // normal faces -z: d = +1.5.
  ASSERT_TRUE(IntegrateOne(v.get(), 16.0f, 16.0f, 17.5f, 0, 0, -1));
  // +1.5 times 10922.667 stores as 16384.
  EXPECT_EQ(v->VoxelAt(16, 16, 16).tsdf, 16384);
  EXPECT_EQ(v->VoxelAt(16, 16, 16).weight, 1);
  ASSERT_TRUE(IntegrateOne(v.get(), 16.0f, 16.0f, 14.5f, 0, 0, -1));  // d = -1.5
  // With a weight of 1 each, +1.5 and -1.5 average to 0, and the weight counts the two
  // observations.
  EXPECT_EQ(v->VoxelAt(16, 16, 16).tsdf, 0);
  EXPECT_EQ(v->VoxelAt(16, 16, 16).weight, 2);
  EXPECT_EQ(v->VoxelAt(40, 40, 40).weight, 0);  // untouched grain reads slot 0
}

TEST(GrainVolume, WeightIsCappedAndLaterObservationsEnterWithOneIn251) {
  auto v = UnitVolume<GrainVolume>();
  // 300 identical observations, yet the weight stops at maxWeight, 250.
  for (int i = 0; i < 300; ++i) IntegrateOne(v.get(), 16.0f, 16.0f, 16.5f, 0, 0, -1);  // d = +0.5
  const GreyVoxel& voxel = v->VoxelAt(16, 16, 16);
  EXPECT_EQ(voxel.weight, 250);
  const float before = voxel.tsdf * v->invTsdfScale;
  EXPECT_NEAR(before, 0.5f, 1e-3f);
  IntegrateOne(v.get(), 16.0f, 16.0f, 13.5f, 0, 0, -1);  // d = -2.5
  EXPECT_EQ(voxel.weight, 250);
  // At the cap a new value enters with weight 1 against 250, so the average moves by 1/251 of the
  // difference: 0.5 + (-3)/251 is about 0.488.
  EXPECT_NEAR(voxel.tsdf * v->invTsdfScale, before + (-2.5f - before) / 251.0f, 2e-4f);
}

TEST(GrainVolume, DistanceAtTheTruncationSaturatesInsteadOfWrapping) {
  auto v = UnitVolume<GrainVolume>();
  // d = +3 = c exactly scales to 32768, one past int16.
  ASSERT_TRUE(IntegrateOne(v.get(), 16.0f, 16.0f, 19.0f, 0, 0, -1));
  EXPECT_EQ(v->VoxelAt(16, 16, 16).tsdf, 32767);
  // Voxel z 22 lies 3 behind the point, so d = -3, which scales to exactly -32768 and still fits
  // in int16.
  EXPECT_EQ(v->VoxelAt(16, 16, 22).tsdf, -32768);
}

TEST(GrainVolume, ColourIsStoredReversedAndAveraged) {
  auto v = UnitVolume<ColorGrainVolume>();
  const uint8_t first[3] = {10, 20, 30}, second[3] = {30, 40, 50};
  IntegrateOne(v.get(), 16.0f, 16.0f, 16.5f, 0, 0, -1, first);
  const ColorVoxel& voxel = v->VoxelAt(16, 16, 16);
  EXPECT_EQ(voxel.color[0], 30);
  EXPECT_EQ(voxel.color[1], 20);
  EXPECT_EQ(voxel.color[2], 10);
  EXPECT_EQ(voxel.colorWeight, 1);
  IntegrateOne(v.get(), 16.0f, 16.0f, 16.5f, 0, 0, -1, second);
  // The second observation averages each stored channel: (30+50)/2, (20+40)/2 and (10+30)/2 give
  // 40, 30 and 20.
  EXPECT_EQ(voxel.color[0], 40);
  EXPECT_EQ(voxel.color[1], 30);
  EXPECT_EQ(voxel.color[2], 20);
  EXPECT_EQ(voxel.colorWeight, 2);
  // Off the normal line by more than the colour spread: tsdf only.
  IntegrateOne(v.get(), 16.7f, 16.0f, 16.5f, 0, 0, -1, first);
  EXPECT_EQ(voxel.colorWeight, 2);
  EXPECT_EQ(voxel.weight, 3);
}

TEST(GrainVolume, PointsWhoseSegmentLeavesTheVolumeTouchNothing) {
  auto v = UnitVolume<GrainVolume>();
  const float nan = std::nanf("");
  // A segment of +-3 voxels along the normal reaching -2 or 65 (or z = -1)
  // on one axis; NaN and huge values never reach an integer conversion.
  const struct {
    float p[3], n[3];
  } cases[] = {{{1.0f, 30.0f, 30.0f}, {1, 0, 0}},   {{62.5f, 30.0f, 30.0f}, {1, 0, 0}},
               {{30.0f, 30.0f, 2.0f}, {0, 0, 1}},   {{nan, 30.0f, 30.0f}, {1, 0, 0}},
               {{1e30f, 30.0f, 30.0f}, {1, 0, 0}},  {{-1e30f, 30.0f, 30.0f}, {1, 0, 0}},
               {{30.0f, 30.0f, 30.0f}, {nan, 0, 0}}};
  for (const auto& c : cases) {
    DataLimits limits;
    // Such points are skipped rather than failed: Integrate returns true, and the limits stay at
    // their empty values.
    EXPECT_TRUE(v->Integrate(kIdentity, c.p, c.n, nullptr, 1, &limits));
    EXPECT_EQ(limits.min[0], FLT_MAX);
    EXPECT_EQ(limits.max[2], -FLT_MAX);
  }
  // No grain was taken for any of them; the counter still shows slot 0 alone.
  EXPECT_EQ(v->GrainCounter(), 1);
}

TEST(GrainVolume, DataLimitsInMillimetres) {
  GrainVolume v(2.0f, 64, 64, 64, 0.0f, 0.0f, 100.0f, 16);
  v.Set3DDataCharacteristics(2.0f, 1.0f);
  float l[6];
  v.GetDataLimits(&l[0], &l[1], &l[2], &l[3], &l[4], &l[5]);
  EXPECT_TRUE(std::isinf(l[0]) && l[0] > 0);  // FLT_MAX * 2 + min
  EXPECT_TRUE(std::isinf(l[1]) && l[1] < 0);
  // Two points are integrated into separate DataLimits and then merged. The result is the
  // coordinate-wise min and max, x -10..12, y -7..5 and z 90..104, in millimetres even though the
  // voxels are 2 mm.
  const float points[] = {-10.0f, 5.0f, 90.0f, 12.0f, -7.0f, 104.0f};
  const float normals[] = {0, 0, -1, 0, 0, -1};
  DataLimits a, b;
  v.Integrate(kIdentity, points, normals, nullptr, 1, &a);
  v.Integrate(kIdentity, points + 3, normals + 3, nullptr, 1, &b);
  v.dataLimits.Merge(a);
  v.dataLimits.Merge(b);
  v.GetDataLimits(&l[0], &l[1], &l[2], &l[3], &l[4], &l[5]);
  const float expected[6] = {-10, 12, -7, 5, 90, 104};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(l[i], expected[i], 1e-4f) << i;
}

TEST(GrainVolume, FullPoolIsReportedOnceAndFailsTheIntegration) {
  auto v = UnitVolume<ColorGrainVolume>(1);  // one slot: slot 0 only
  ASSERT_EQ(v->poolCapacity, 1);
  testing::internal::CaptureStdout();
  // Both integrations fail, because the only slot is slot 0 and no grain can be handed out; the
  // voxel stays unobserved.
  EXPECT_FALSE(IntegrateOne(v.get(), 16.0f, 16.0f, 16.5f, 0, 0, -1));
  EXPECT_FALSE(IntegrateOne(v.get(), 40.0f, 16.0f, 16.5f, 0, 0, -1));
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(v->errorFlag, 1);
  EXPECT_EQ(v->VoxelAt(16, 16, 16).weight, 0);
  EXPECT_NE(log.find("grain pool full"), std::string::npos);
  // The second failure does not print the message again.
  EXPECT_EQ(log.find("grain pool full"), log.rfind("grain pool full"));
}

TEST(GrainVolume, ChunkStopsAtTheFirstPointNeedingAGrainWhenFull) {
  GrainVolume v(1.0f, 96, 96, 96, 48.0f, 48.0f, 48.0f, 1);  // 10 slots: 9 grains
  v.Set3DDataCharacteristics(1.0f, 1.0f);
  ASSERT_EQ(v.poolCapacity, 10);
  // One point in the middle of each of the 27 grains, in order.
  std::vector<float> points, normals;
  // Grain g has indices g % 3, (g / 3) % 3 and g / 9, so the points walk the 3 by 3 by 3 grains
  // with x fastest. After nine grains, the tenth point finds no free slot.
  for (int g = 0; g < 27; ++g) {
    points.insert(points.end(), {16.0f + 32 * (g % 3), 16.0f + 32 * ((g / 3) % 3), 16.5f + 32 * (g / 9)});
    normals.insert(normals.end(), {0, 0, -1});
  }
  points.insert(points.end(), {16.0f, 16.0f, 16.5f});  // after the failure, in an existing grain
  normals.insert(normals.end(), {0, 0, -1});
  DataLimits limits;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(v.Integrate(kIdentity, points.data(), normals.data(), nullptr, 28, &limits));
  // A counter of 10 means every slot is in use: slot 0 plus nine grains.
  EXPECT_EQ(v.GrainCounter(), 10);
  EXPECT_EQ(v.errorFlag, 1);
  EXPECT_EQ(v.VoxelAt(16, 16, 16).weight, 1);  // the last point was not integrated
  // This voxel lies in grain 21, past the failing tenth point, so it was never reached.
  EXPECT_EQ(v.VoxelAt(16, 16 + 32, 16 + 64).weight, 0);
  // A later chunk still integrates where grains exist.
  EXPECT_TRUE(v.Integrate(kIdentity, points.data(), normals.data(), nullptr, 1, &limits));
  EXPECT_EQ(v.VoxelAt(16, 16, 16).weight, 2);
  testing::internal::GetCapturedStdout();
}

TEST(GrainVolume, ResetEmptiesTheVolume) {
  auto v = UnitVolume<ColorGrainVolume>();
  const uint8_t bgr[3] = {1, 2, 3};
  IntegrateOne(v.get(), 10.0f, 10.0f, 10.5f, 0, 0, -1, bgr);
  IntegrateOne(v.get(), 48.0f, 48.0f, 48.5f, 0, 0, -1, bgr);
  // Slot 0 plus one grain per point, since the two points lie in different grains.
  ASSERT_EQ(v->GrainCounter(), 3);
  EXPECT_TRUE(v->ResetVolume());
  EXPECT_EQ(v->GrainCounter(), 1);
  EXPECT_EQ(v->dataLimits.min[0], FLT_MAX);
  EXPECT_EQ(v->VoxelAt(10, 10, 10).weight, 0);
  // The slots handed out again start from zero.
  IntegrateOne(v.get(), 48.0f, 48.0f, 48.5f, 0, 0, -1, bgr);
  // Slot 1 is the first slot handed out both before and after the reset: first to the grain around
  // (10,10,10), now to the one around (48,48,48).
  const ColorVoxel& reused = v->VoxelIn(1, ColorGrainVolume::InGrainIndex(10, 10, 10));
  EXPECT_EQ(reused.weight, 0);
  EXPECT_EQ(reused.colorWeight, 0);
  EXPECT_EQ(v->VoxelAt(48, 48, 48).weight, 1);
}

// Zero crossing of the tsdf along z in column (x, y), by linear
// interpolation between the two observed voxels of opposite sign.
template <typename Volume>
bool ZeroCrossingAlongZ(const Volume& v, int x, int y, double* z) {
  // Returns the first sign change between two observed neighbours. Unobserved voxels (weight 0)
  // read as 0 and would fake a crossing, so they are skipped.
  for (int k = 0; k + 1 < v.dimZ; ++k) {
    const auto& a = v.VoxelAt(x, y, k);
    const auto& b = v.VoxelAt(x, y, k + 1);
    // Interpolation gives k + a/(a - b): for example, a = 100 and b = -300 give k + 0.25.
    if (a.weight == 0 || b.weight == 0 || (a.tsdf >= 0) == (b.tsdf >= 0)) continue;
    *z = k + double(a.tsdf) / (double(a.tsdf) - double(b.tsdf));
    return true;
  }
  return false;
}

TEST(GrainVolume, PlaneZeroCrossingLiesOnTheAnalyticPlane) {
  // A tilted plane through a point off the voxel grid, in a volume with
  // 0.8 mm voxels whose corner is not at the origin.
  ColorGrainVolume v(0.8f, 128, 128, 128, 3.3f, -2.1f, 150.0f, 64);
  v.Set3DDataCharacteristics(0.4f, 0.5f);
  const double centre[3] = {1.0, 2.0, 151.37};
  double n[3] = {0.21, -0.13, -1.0};
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (double& c : n) c /= len;
  const synthetic::PointSet plane = synthetic::SamplePlane(centre, n, 30.0, 0.4);
  DataLimits limits;
  ASSERT_TRUE(v.Integrate(kIdentity, plane.points.data(), plane.normals.data(), plane.colors.data(),
                          plane.size(), &limits));
  int columns = 0;
  for (int y = 40; y < 90; y += 3)
    for (int x = 40; x < 90; x += 3) {
      double z;
      ASSERT_TRUE(ZeroCrossingAlongZ(v, x, y, &z)) << x << "," << y;
      // Analytic plane in voxel coordinates.
      const double wx = v.xMin + x * 0.8, wy = v.yMin + y * 0.8;
      const double wz = centre[2] - (n[0] * (wx - centre[0]) + n[1] * (wy - centre[1])) / n[2];
      // Converted back to voxel units, the crossing must lie within 0.05 voxel, 0.04 mm, of the
      // plane.
      EXPECT_NEAR(z, (wz - v.zMin) / 0.8, 0.05) << x << "," << y;
      ++columns;
    }
  // Steps of 3 from 40 to 87 give 17 by 17 = 289 sampled columns.
  EXPECT_GT(columns, 200);
}

}  // namespace

// Row terms shared by the voxels of a splat row must give the very bits of
// the full dot products delta . N and delta . delta.
TEST(GrainVolume, SplatRowTermsGiveTheFullDotProductsBitForBit) {
  // A fixed seed keeps the 20000 random splats the same on every run.
  std::mt19937 random(11);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f), place(10.0f, 50.0f);
  IntegrationConstants k{};
  k.truncation = 3.0f;
  k.splatRadiusSq = 2.25f;
  int passed = 0;
  for (int i = 0; i < 20000; ++i) {
    Splat s{};
    float n[3] = {unit(random), unit(random), unit(random)};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int a = 0; a < 3; ++a) {
      s.X[a] = place(random);
      s.N[a] = n[a] / length;
    }
    // A 7 by 7 by 7 block of voxels around the point, which reaches the truncation of 3 along each
    // axis.
    for (int z = static_cast<int>(s.X[2]) - 3; z <= static_cast<int>(s.X[2]) + 3; ++z)
      for (int y = static_cast<int>(s.X[1]) - 3; y <= static_cast<int>(s.X[1]) + 3; ++y) {
        // The y and z parts are prepared once per row, and SplatDistance adds the x part for each
        // voxel in it.
        const SplatRow row = PrepareSplatRow(s, y, z);
        for (int x = static_cast<int>(s.X[0]) - 3; x <= static_cast<int>(s.X[0]) + 3; ++x) {
          const float delta[3] = {static_cast<float>(x) - s.X[0], static_cast<float>(y) - s.X[1],
                                  static_cast<float>(z) - s.X[2]};
          const float dRef = Dot3(delta, s.N);
          const float qRef = Dot3(delta, delta) - dRef * dRef;
          float d, q;
          const bool in = SplatDistance(k, s, row, x, &d, &q);
          // Comparing bits also tells +0 from -0 and catches any change in rounding, which ==
          // would miss.
          ASSERT_EQ(std::memcmp(&d, &dRef, sizeof d), 0);
          ASSERT_EQ(std::memcmp(&q, &qRef, sizeof q), 0);
          // A voxel is inside when |d| is within the truncation and q, its squared distance from
          // the normal line, is within the squared splat radius.
          ASSERT_EQ(in, std::fabs(dRef) <= k.truncation && qRef <= k.splatRadiusSq);
          passed += in;
        }
      }
  }
  // More than 100000 inside voxels shows the inside path was exercised, not only the rejection.
  EXPECT_GT(passed, 100000);
}
