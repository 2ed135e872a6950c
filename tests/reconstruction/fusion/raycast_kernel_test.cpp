#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "reconstruction/fusion/grain_volume.h"
#include "reconstruction/fusion/raycast_preview.h"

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

// The cursor's float region stands for "inside the ray box and in the grain
// cell of the point last entered"; for any point, also on cell and box
// sides, it must give exactly that, and its voxel must be the grid's (an
// unobserved one outside the box).
TEST(RayCastKernel, CursorRegionIsTheBoxAndTheTruncatedPointsCell) {
  ColorGrainVolume volume{1.0f, 128, 96, 96, 0.0f, 0.0f, 48.0f, 64};
  std::mt19937 random(11);
  for (int i = 0; i < 3000; ++i) {
    const int x = static_cast<int>(random() % 128), y = static_cast<int>(random() % 64);
    if ((x >> 5) == 2) continue;  // leave some cells without a grain
    ColorVoxel* v = volume.GrainVoxelForWrite(x, y, static_cast<int>(random() % 96));
    v->weight = 1;
  }
  std::uniform_real_distribution<float> place(-4.0f, 132.0f);
  auto near = [&](float side) {  // a point on, or one float either side of, a side
    const int pick = static_cast<int>(random() % 3);
    return pick == 0 ? side : std::nextafter(side, pick == 1 ? -HUGE_VALF : HUGE_VALF);
  };
  auto within = [&](const RayCastConstants& k, int a) {  // uniform in the box
    return k.lo[a] + (k.hi[a] - k.lo[a]) * std::fabs(place(random)) / 132.0f;
  };
  int inside = 0;
  for (int box = 0; box < 200; ++box) {
    RayCastConstants k{};
    for (int a = 0; a < 3; ++a) {
      k.lo[a] = std::clamp(std::floor(place(random)) + (box % 2 ? 0.25f : 0.0f), 0.0f, 80.0f);
      k.hi[a] = std::min(95.0f, k.lo[a] + 1.0f + std::fabs(place(random)));
    }
    FillLanes(&k);
    RayVoxelCursor<ColorVoxel> cursor(volume, k);
    for (int i = 0; i < 400; ++i) {
      float p[3];
      for (int a = 0; a < 3; ++a) {
        const int pick = static_cast<int>(random() % 5);
        p[a] = pick == 0   ? near(k.lo[a])
               : pick == 1 ? near(k.hi[a])
               : pick == 2 ? near(32.0f * (random() % 4))
                           : within(k, a);
      }
      bool inBox = true;
      for (int a = 0; a < 3; ++a) inBox = inBox && k.lo[a] <= p[a] && p[a] < k.hi[a];
      ASSERT_EQ(cursor.InBox(Lanes(p)), inBox);
      if (!inBox) {
        ASSERT_FALSE(cursor.InRegion(Lanes(p)));
        ASSERT_EQ(&cursor.Sample(Lanes(p)), &volume.voxels[0]);  // unobserved
        continue;
      }
      ++inside;
      const int h[3] = {static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2])};
      // Cells without a grain answer with slot 0, as the grid does.
      ASSERT_EQ(&cursor.Sample(Lanes(p)), &volume.VoxelAt(h[0], h[1], h[2]));
      ASSERT_EQ(cursor.Empty(), volume.SlotOf(volume.CellIndex(h[0], h[1], h[2])) == 0);
      // A second point: in the region exactly when in the box and in p's cell.
      float q[3];
      for (int a = 0; a < 3; ++a)
        q[a] = random() % 2 ? near(32.0f * (h[a] / 32 + random() % 2)) : within(k, a);
      bool qInBox = true;
      for (int a = 0; a < 3; ++a) qInBox = qInBox && k.lo[a] <= q[a] && q[a] < k.hi[a];
      const bool sameCell = qInBox && static_cast<int>(q[0]) >> 5 == h[0] >> 5 &&
                            static_cast<int>(q[1]) >> 5 == h[1] >> 5 &&
                            static_cast<int>(q[2]) >> 5 == h[2] >> 5;
      ASSERT_EQ(cursor.InRegion(Lanes(q)), sameCell) << q[0] << " " << q[1] << " " << q[2];
    }
  }
  EXPECT_GT(inside, 20000);
}

// While a march stays in one cell region, the cursor compares only the
// region sides ahead of the ray; along any march that must give the full
// region test's answer, also for rays that leave exactly on a side and for
// axis-parallel rays.
TEST(RayCastKernel, AheadSidesTestEqualsTheFullRegionTestAlongMarches) {
  ColorGrainVolume volume{1.0f, 128, 128, 128, 0.0f, 0.0f, 64.0f, 16};
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f), place(0.0f, 100.0f);
  int compared = 0;
  for (int ray = 0; ray < 4000; ++ray) {
    RayCastConstants k{};
    k.step = ray % 3 == 0 ? 5.0f : 1.0f + std::fabs(unit(random)) * 6.0f;
    for (int a = 0; a < 3; ++a) {
      k.D[a] = unit(random);
      if (ray % 5 == a) k.D[a] = 0.0f;  // parallel to a side
      if (ray % 7 == a) k.D[a] = -0.0f;
      k.advance[a] = k.step * k.D[a];
      k.lo[a] = std::floor(place(random) * 0.5f);
      k.hi[a] = std::min(127.0f, k.lo[a] + 1.0f + std::floor(place(random)));
    }
    FillLanes(&k);
    RayVoxelCursor<ColorVoxel> cursor(volume, k);
    float start[3];
    for (int a = 0; a < 3; ++a) start[a] = k.lo[a] + (k.hi[a] - k.lo[a]) * 0.5f * (1.0f + unit(random));
    if (ray % 4 == 0) start[ray % 3] = std::floor(start[ray % 3] / 32.0f) * 32.0f;  // on a cell side
    if (ray % 6 == 5) {
      // Whole steps along one axis from a whole start land exactly on cell
      // sides and on the box's upper side.
      for (int a = 0; a < 3; ++a) {
        k.D[a] = a == ray % 3 ? (ray % 12 == 5 ? 1.0f : -1.0f) : 0.0f;
        k.advance[a] = k.step * k.D[a];
        start[a] = std::floor(start[a]);
      }
      k.step = 4.0f;
      for (int a = 0; a < 3; ++a) k.advance[a] = k.step * k.D[a];
      k.hi[ray % 3] = std::min(127.0f, k.lo[ray % 3] + 4.0f * (1 + ray % 9));
      start[ray % 3] = k.lo[ray % 3];
      FillLanes(&k);
      cursor = RayVoxelCursor<ColorVoxel>(volume, k);
    }
    __m128 P = Lanes(start);
    if (!cursor.InBox(P)) continue;
    cursor.Enter(P);
    for (int step = 0; step < 200; ++step) {
      P = _mm_add_ps(P, k.advance4);
      const bool full = cursor.InRegion(P);
      ASSERT_EQ(cursor.StillInRegion(P), full) << ray << " " << step;
      ++compared;
      if (full) continue;
      if (!cursor.InBox(P)) break;
      cursor.Enter(P);
    }
  }
  EXPECT_GT(compared, 20000);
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
