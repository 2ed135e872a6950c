#include <gtest/gtest.h>

#include <vector>

#include "reconstruction/grain_volume.h"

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

}  // namespace
