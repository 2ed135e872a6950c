#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "reconstruction/grain_volume.h"
#include "reconstruction/raycast_preview.h"

namespace {

const double kIdentityPose[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

// A 64^3 volume of 1 mm voxels with its voxel origin at world (-32, -32, 0),
// truncation 3 voxels (march step 5, refinement reach 12), holding one
// observed column along z at x = y = 32: positive up to z = 25, negative
// from z = 26 on. Its +1 neighbours are unobserved, so a ray down the column
// finds the crossing at z = 26 but cannot shade it.
struct LoneColumn {
  ColorGrainVolume volume{1.0f, 64, 64, 64, 0.0f, 0.0f, 32.0f, 16};
  LoneColumn() {
    volume.Set3DDataCharacteristics(1.0f, 1.0f);
    for (int z = 20; z <= 30; ++z) {
      ColorVoxel* v = volume.GrainVoxelForWrite(32, 32, z);
      v->tsdf = z <= 25 ? 1000 : -1000;
      v->weight = 1;
      v->color[0] = 200;
    }
    const float x[3] = {32, 32, 20}, y[3] = {32, 32, 30};
    volume.dataLimits.Include(x);
    volume.dataLimits.Include(y);
  }
};

struct Band {
  std::vector<float> depth;
  std::vector<uint8_t> shade, color;
};

// Ray-casts a width x height preview whose pixel (centre, centre) looks down
// the column.
Band Cast(ColorGrainVolume* volume, int size, bool fullTrace) {
  const int centre = size / 2;
  EXPECT_TRUE(volume->SetViewingParams(1.0f, size, size, centre, centre));
  Band b;
  b.depth.assign(size * size, -1.0f);
  b.shade.assign(size * size, 0xAB);
  b.color.assign(3 * size * size, 0xAB);
  EXPECT_TRUE(
      volume->RayCastRows(kIdentityPose, 0, size, fullTrace, b.depth.data(), b.shade.data(), b.color.data()));
  return b;
}

TEST(RayCastKernel, CrossingWithoutObservedNeighboursIsBackgroundWithoutDepth) {
  LoneColumn c;
  const Band b = Cast(&c.volume, 1, true);
  EXPECT_EQ(b.shade[0], 30);
  EXPECT_EQ(b.color[0], 0);
  EXPECT_EQ(b.depth[0], 0.0f);  // background leaves the depth at 0
}

TEST(RayCastKernel, UnshadedCoarseSampleSeedsNoDepthBlock) {
  LoneColumn c;
  const Band b = Cast(&c.volume, 3, false);
  // The sampled pixel is background; its neighbours, whose rays miss the
  // column, are never refined from its depth and stay untouched.
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(b.depth[i], 0.0f);
    EXPECT_EQ(b.shade[i], i == 4 ? 30 : 0);
  }
}

// The march compares only the box sides ahead of the ray after its first
// step; along any march that must give the full box test's answer, also for
// rays that leave exactly on a side and for axis-parallel rays.
TEST(RayCastKernel, AheadSidesTestEqualsTheFullBoxTestAlongMarches) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f), place(0.0f, 40.0f);
  int compared = 0;
  for (int ray = 0; ray < 4000; ++ray) {
    RayCastConstants k{};
    k.step = ray % 3 == 0 ? 5.0f : 1.0f + std::fabs(unit(random)) * 6.0f;
    for (int a = 0; a < 3; ++a) {
      k.D[a] = unit(random);
      if (ray % 5 == a) k.D[a] = 0.0f;  // parallel to a side
      if (ray % 7 == a) k.D[a] = -0.0f;
      k.lo[a] = std::floor(place(random));
      k.hi[a] = k.lo[a] + 1.0f + std::floor(place(random));
      const bool descending = k.D[a] < 0.0f;
      k.aheadSign[a] = descending ? -1.0f : 1.0f;
      k.aheadBound[a] = descending ? -k.lo[a] : std::nextafter(k.hi[a], -HUGE_VALF);
    }
    float P[3];
    for (int a = 0; a < 3; ++a) P[a] = k.lo[a] + (k.hi[a] - k.lo[a]) * 0.5f * (1.0f + unit(random));
    if (ray % 4 == 0) P[ray % 3] = k.D[ray % 3] < 0 ? k.lo[ray % 3] + k.step * -k.D[ray % 3] : P[ray % 3];
    if (!InsideRayBox(k, P)) continue;
    for (int step = 0; step < 200; ++step) {
      for (int a = 0; a < 3; ++a) P[a] = P[a] + k.step * k.D[a];
      const bool full = InsideRayBox(k, P);
      ASSERT_EQ(StillInsideRayBox(k, P), full) << ray << " " << step;
      ++compared;
      if (!full) break;
    }
  }
  EXPECT_GT(compared, 10000);
}

// Neighbour look-ups that stay inside a grain skip the grid; at every grain
// edge they must still find the neighbouring grain's voxel.
TEST(RayCastKernel, PlusNeighboursAndGrainReaderMatchGridLookUps) {
  ColorGrainVolume volume{1.0f, 96, 96, 96, 0.0f, 0.0f, 48.0f, 64};
  std::mt19937 random(3);
  for (int i = 0; i < 20000; ++i) {
    ColorVoxel* v = volume.GrainVoxelForWrite(
        static_cast<int>(random() % 90), static_cast<int>(random() % 70), static_cast<int>(random() % 96));
    v->weight = 1;
    v->tsdf = static_cast<int16_t>(random());
  }
  GrainReader<ColorVoxel> reader(volume);
  for (int z = 0; z < 95; ++z)
    for (int y = 0; y < 95; ++y)
      for (int x : {0, 5, 30, 31, 32, 33, 62, 63, 64, 94}) {
        const ColorVoxel* around[4];
        volume.WithPlusNeighbours(x, y, z, around);
        ASSERT_EQ(around[0], &volume.VoxelAt(x, y, z));
        ASSERT_EQ(around[1], &volume.VoxelAt(x + 1, y, z)) << x << " " << y << " " << z;
        ASSERT_EQ(around[2], &volume.VoxelAt(x, y + 1, z)) << x << " " << y << " " << z;
        ASSERT_EQ(around[3], &volume.VoxelAt(x, y, z + 1)) << x << " " << y << " " << z;
        ASSERT_EQ(&reader.At(x, y, z), &volume.VoxelAt(x, y, z));
      }
}

}  // namespace
