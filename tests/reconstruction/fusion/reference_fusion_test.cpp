// The engine's integration and ICP sums against brute-force references
// written here from the rules alone (no engine kernel is reused): every voxel
// of the volume and every chunk's normal equations must come out bit for bit
// the same, through the volume's own chunk call and through the workers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "reconstruction/fusion/merger_mt_context.h"
#include "reconstruction/rigid_pose.h"
#include "support/synthetic_surfaces.h"

namespace {

// Identity pose as a 3x4 row-major block, rotation columns then translation in each row; the
// wide-splat and ICP tests use it as a pose that leaves points where they are.
const double kIdentity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

// Default-constructed fields are all zero, which is what an unobserved voxel holds, so a voxel
// missing from the map can be compared as this default.
struct RefVoxel {
  int16_t tsdf = 0;
  uint8_t weight = 0;
  uint8_t color[3] = {0, 0, 0};
  uint8_t colorWeight = 0;
  int lastChunk = -1;  // chunk of the running pass that updated it last
};

// The world-to-voxel rows of a pose: R/v and (t - min)/v, formed in double
// from the float 1/v, stored as floats.
void VoxelRows(const double pose[12], float inv, const float axisMin[3], float rows[12]) {
  // Row i is (R[i][0..2] * inv, (t[i] - min[i]) * inv); for example t = 205 mm, min = 200 mm and
  // inv = 1 give a voxel offset of 5.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) rows[i * 4 + j] = float(double(inv) * pose[i * 4 + j]);
    rows[i * 4 + 3] = float((pose[i * 4 + 3] - double(axisMin[i])) * double(inv));
  }
}

// Integration of whole chunks in a given order, straight from the rules,
// into a map of voxels keyed by their coordinates.
template <typename Volume>
class ReferenceIntegration {
 public:
  // Only the volume's parameters are read, through the stored reference, so the volume must
  // outlive this object; the reference's results go to its own map, never into the volume.
  explicit ReferenceIntegration(const Volume& shape) : v_(shape) {}

  // Integrates points [begin, end) of the set in order as chunk `chunk` of
  // the running pass. Returns false when a voxel was already updated by
  // another chunk of the same pass (the engine's result would then depend on
  // thread timing).
  bool Integrate(const double pose[12], const synthetic::PointSet& set, int begin, int end, int chunk,
                 bool withColour) {
    const float inv = v_.invVoxelSize;
    const float axisMin[3] = {v_.xMin, v_.yMin, v_.zMin};
    const int dims[3] = {v_.dimX, v_.dimY, v_.dimZ};
    float rows[12], R[9];
    VoxelRows(pose, inv, axisMin, rows);
    for (int i = 0; i < 9; ++i) R[i] = float(pose[(i / 3) * 4 + i % 3]);
    // Truncation and splat radius in voxel units, so the distances computed below can be compared
    // with them directly.
    const float c = inv * v_.truncation;
    const float r2 = inv * v_.splatRadiusSq * inv;
    const float colourSq = v_.colorSpread * v_.colorSpread;
    bool separate = true;
    for (int i = begin; i < end; ++i) {
      const float* p = &set.points[3 * i];
      const float* m = &set.normals[3 * i];
      float X[3], N[3];
      int lo[3], hi[3];
      bool inside = true;
      for (int a = 0; a < 3; ++a) {
        X[a] = rows[a * 4] * p[0] + rows[a * 4 + 1] * p[1] + rows[a * 4 + 2] * p[2] + rows[a * 4 + 3];
        N[a] = R[a * 3] * m[0] + R[a * 3 + 1] * m[1] + R[a * 3 + 2] * m[2];
        // The voxel box spans the segment X ± c·N, truncated to integers; for example X = 10.3, c
        // = 3, N = 0.5 gives int(8.8) = 8 and int(11.8) = 11, so voxels 8 to 11.
        const int e1 = int(X[a] - c * N[a]), e2 = int(X[a] + c * N[a]);
        lo[a] = std::min(e1, e2);
        hi[a] = std::max(e1, e2);
        inside = inside && lo[a] >= 0 && hi[a] < dims[a];
      }
      // A point whose box leaves the grid is skipped whole, not clipped, and does not widen min
      // and max either.
      if (!inside) continue;
      // min and max collect the voxel-space positions of the accepted points only; the tests
      // compare them with the volume's dataLimits.
      for (int a = 0; a < 3; ++a) {
        min[a] = std::min(min[a], X[a]);
        max[a] = std::max(max[a], X[a]);
      }
      for (int z = lo[2]; z <= hi[2]; ++z)
        for (int y = lo[1]; y <= hi[1]; ++y)
          for (int x = lo[0]; x <= hi[0]; ++x) {
            // d is the signed distance along the normal; q is the squared distance from the
            // normal's line, by Pythagoras.
            const float dx = float(x) - X[0], dy = float(y) - X[1], dz = float(z) - X[2];
            const float d = dx * N[0] + dy * N[1] + dz * N[2];
            const float q = dx * dx + dy * dy + dz * dz - d * d;
            // Written as a negated test so that a NaN distance also rejects the voxel.
            if (!(std::fabs(d) <= c && q <= r2)) continue;
            // operator[] inserts a zeroed voxel on first touch, the same start an unobserved
            // engine voxel has.
            RefVoxel& voxel = voxels[Key(x, y, z)];
            // Two different chunks of one pass touching the same voxel would make the engine's
            // result depend on which thread wrote first.
            if (voxel.lastChunk != -1 && voxel.lastChunk != chunk) separate = false;
            voxel.lastChunk = chunk;
            const int w = voxel.weight;
            // Running mean: with w = 0, alpha = 1 and the stored value becomes d * tsdfScale; the
            // stored tsdf is decoded with invTsdfScale before blending. Once the weight saturates
            // at maxWeight, alpha stays at 1 / (maxWeight + 1).
            const float alpha = 1.0f / float(w + 1);
            const float value =
                (float(voxel.tsdf) * v_.invTsdfScale * (1.0f - alpha) + alpha * d) * v_.tsdfScale;
            // The int() conversion truncates toward zero before the clamp to the int16 range.
            voxel.tsdf = int16_t(std::min(32767, std::max(-32768, int(value))));
            voxel.weight = uint8_t(std::min(w + 1, int(v_.maxWeight)));
            // Colour is blended only near the normal's line and keeps its own weight; bgr[2 - k]
            // stores the channels in the reverse order of the point set's.
            if (withColour && q < colourSq) {
              const uint8_t* bgr = &set.colors[3 * i];
              const int cw = voxel.colorWeight;
              const float beta = 1.0f / float(cw + 1);
              for (int k = 0; k < 3; ++k)
                voxel.color[k] =
                    uint8_t(int(float(bgr[2 - k]) * beta + float(voxel.color[k]) * (1.0f - beta)));
              voxel.colorWeight = uint8_t(std::min(cw + 1, int(v_.maxWeight)));
            }
          }
    }
    return separate;
  }

  // A new pass: chunks are counted afresh.
  void StartPass() {
    // Only the chunk marks are cleared; the fused values carry over into the next pass.
    for (auto& entry : voxels) entry.second.lastChunk = -1;
  }

  // Twenty bits per axis: keys stay distinct while x and y lie in [0, 2^20), which the grid bounds
  // test guarantees here.
  static int64_t Key(int x, int y, int z) { return (int64_t{z} << 40) + (int64_t{y} << 20) + x; }

  std::unordered_map<int64_t, RefVoxel> voxels;
  float min[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
  float max[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};

 private:
  const Volume& v_;
};

// Every voxel of every allocated grain equals the reference, and voxels the
// reference never updated are still all zero.
template <typename Volume>
void ExpectSameVoxels(const Volume& volume, const ReferenceIntegration<Volume>& ref, size_t atLeast = 20000) {
  // Walks every grain cell; slot 0 means the cell has no grain.
  constexpr bool kColour = std::is_same<Volume, ColorGrainVolume>::value;
  size_t found = 0;
  int grains = 0, differing = 0;
  for (int gz = 0; gz < volume.grainsZ; ++gz)
    for (int gy = 0; gy < volume.grainsY; ++gy)
      for (int gx = 0; gx < volume.grainsX; ++gx) {
        const int cell = gx + gy * volume.grainsX + gz * volume.grainsXY;
        const int slot = volume.SlotOf(cell);
        if (slot == 0) continue;
        ++grains;
        for (int i = 0; i < kGrainVoxels; ++i) {
          // In-grain index layout is x in the low 5 bits, y in the next 5, z above; for example i
          // = 1057 = 1024 + 32 + 1 gives (1, 1, 1) within the grain.
          const int x = gx * 32 + (i & 31), y = gy * 32 + ((i >> 5) & 31), z = gz * 32 + (i >> 10);
          const auto& voxel = volume.VoxelIn(slot, i);
          const auto it = ref.voxels.find(ref.Key(x, y, z));
          RefVoxel expected;
          if (it != ref.voxels.end()) {
            expected = it->second;
            ++found;
          }
          bool same = voxel.tsdf == expected.tsdf && voxel.weight == expected.weight;
          if constexpr (kColour)
            same = same && std::memcmp(voxel.color, expected.color, 3) == 0 &&
                   voxel.colorWeight == expected.colorWeight;
          // Only the first five mismatches are printed, to keep the log readable; all of them are
          // counted.
          if (!same && ++differing <= 5)
            ADD_FAILURE() << "voxel " << x << "," << y << "," << z << ": tsdf " << voxel.tsdf << " weight "
                          << int(voxel.weight) << ", expected " << expected.tsdf << " "
                          << int(expected.weight);
        }
      }
  EXPECT_EQ(differing, 0);
  // Reference voxels that no grain covers are never found, so found falls short of the map's size.
  EXPECT_EQ(found, ref.voxels.size()) << "updated voxels outside the allocated grains";
  // Slot 0 is not an allocated grain, hence the minus one.
  EXPECT_EQ(grains, volume.GrainCounter() - 1);
  // Guards against a fixture so small that matching proves nothing.
  EXPECT_GE(ref.voxels.size(), atLeast);
}

// A relief sampled in raster order: the chunks are bands of rows, and bands
// one chunk apart never reach the same voxel.
struct Frames {
  // One relief surface; each frame is that surface placed by one of the poses below.
  synthetic::PointSet world = synthetic::SampleRelief(synthetic::Relief(), 30.0, 0.5);
  std::vector<synthetic::PointSet> seen;
  std::vector<std::vector<double>> poses;
  Frames() {
    // Each row is three Euler angles followed by a translation, handed to GetTransformByEuler in
    // that order; the first row gives the unmoved frame.
    const double motions[3][6] = {
        {0, 0, 0, 0, 0, 0}, {1.5, -1.0, 2.0, 0.3, -0.2, 0.4}, {-2.0, 1.2, -0.7, -0.5, 0.6, -0.3}};
    for (const auto& m : motions) {
      std::vector<double> pose(12);
      GetTransformByEuler(m[0], m[1], m[2], 0, 0, 205, m[3], m[4], m[5], pose.data());
      seen.push_back(synthetic::SeenFrom(world, pose.data()));
      poses.push_back(pose);
    }
  }
};

template <typename Volume>
std::unique_ptr<MergerMTContext> MakeContext(int workers) {
  auto ctx = std::make_unique<MergerMTContext>();
  auto volume = std::make_unique<Volume>(1.0f, 256, 256, 256, 0.0f, 0.0f, 200.0f, 64);
  volume->Set3DDataCharacteristics(0.5f, 1.0f);
  volume->SetColorSpreadRange(0.5f);
  volume->SetSearchRanges(20.0f);
  if constexpr (std::is_same<Volume, ColorGrainVolume>::value)
    ctx->colorVolume = std::move(volume);
  else
    ctx->greyVolume = std::move(volume);
  // With zero workers, the tests call the volume's own Integrate directly.
  for (int i = 0; i < workers; ++i) EXPECT_TRUE(StartWorker(ctx.get()));
  return ctx;
}

template <typename Volume>
Volume& VolumeOf(MergerMTContext& ctx) {
  if constexpr (std::is_same<Volume, ColorGrainVolume>::value)
    return *ctx.colorVolume;
  else
    return *ctx.greyVolume;
}

template <typename Volume>
class ReferenceFusion : public testing::Test {
 protected:
  static constexpr bool kColour = std::is_same<Volume, ColorGrainVolume>::value;
  Frames frames_;
};
using VolumeTypes = testing::Types<ColorGrainVolume, GrainVolume>;
TYPED_TEST_SUITE(ReferenceFusion, VolumeTypes);

// One frame is one chunk, so the separation result is ignored here; StartPass before each frame
// keeps the chunk marks from spanning frames.
TYPED_TEST(ReferenceFusion, ChunkIntegrationMatchesTheReferenceBitForBit) {
  auto ctx = MakeContext<TypeParam>(0);
  TypeParam& volume = VolumeOf<TypeParam>(*ctx);
  ReferenceIntegration<TypeParam> ref(volume);
  for (size_t f = 0; f < this->frames_.seen.size(); ++f) {
    synthetic::PointSet& frame = this->frames_.seen[f];
    DataLimits limits;
    ASSERT_TRUE(volume.Integrate(this->frames_.poses[f].data(), frame.points.data(), frame.normals.data(),
                                 frame.colors.data(), frame.size(), &limits));
    volume.dataLimits.Merge(limits);
    ref.StartPass();
    ref.Integrate(this->frames_.poses[f].data(), frame, 0, frame.size(), 0, this->kColour);
  }
  ExpectSameVoxels(volume, ref);
  for (int a = 0; a < 3; ++a) {
    EXPECT_EQ(volume.dataLimits.min[a], ref.min[a]);
    EXPECT_EQ(volume.dataLimits.max[a], ref.max[a]);
  }
}

// IntegrateFrame runs two passes per frame; the reference replays every pass chunk by chunk in
// worker order, which is only equal to the threaded result if no two chunks of a pass share a
// voxel.
TYPED_TEST(ReferenceFusion, WorkersIntegrateEvenThenOddChunksBitForBit) {
  for (int workers : {1, 2, 3, 4}) {
    SCOPED_TRACE(testing::Message() << workers << " workers");
    auto ctx = MakeContext<TypeParam>(workers);
    TypeParam& volume = VolumeOf<TypeParam>(*ctx);
    ReferenceIntegration<TypeParam> ref(volume);
    for (size_t f = 0; f < this->frames_.seen.size(); ++f) {
      synthetic::PointSet& frame = this->frames_.seen[f];
      ctx->points = frame.points.data();
      ctx->normals = frame.normals.data();
      ctx->colors = frame.colors.data();
      // All three point counts are set to the full frame.
      ctx->pointCount1 = ctx->pointCount2 = ctx->pointCount3 = frame.size();
      ASSERT_TRUE(IntegrateFrame(ctx.get(), this->frames_.poses[f].data()));
      for (int pass = 0; pass < 2; ++pass) {
        ref.StartPass();
        for (int w = 0; w < workers; ++w) {
          const PointChunk c = IntegrationChunk(frame.size(), workers, pass, w);
          // A negative chunk count is treated as an empty range.
          ASSERT_TRUE(ref.Integrate(this->frames_.poses[f].data(), frame, c.start,
                                    c.start + std::max(0, c.count), w, this->kColour))
              << "chunks of one pass share voxels: the fixture cannot pin the result";
        }
      }
    }
    ExpectSameVoxels(volume, ref);
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(volume.dataLimits.min[a], ref.min[a]);
      EXPECT_EQ(volume.dataLimits.max[a], ref.max[a]);
    }
  }
}

// Integrating the same points twice sends each touched voxel through the weighted update a second
// time, at weight 1.
TYPED_TEST(ReferenceFusion, WideSplatsMatchTheReferenceBitForBit) {
  // A truncation of 60 voxels, a splat radius of 2.25 voxels and normals
  // tilted towards x: splat rows longer than the integration's row pieces,
  // and more voxels per point than its voxel list holds.
  auto ctx = MakeContext<TypeParam>(0);
  TypeParam& volume = VolumeOf<TypeParam>(*ctx);
  // With these settings the splat rows are longer than the integration's row pieces, as the
  // comment above describes.
  volume.Set3DDataCharacteristics(1.5f, 20.0f);
  synthetic::PointSet set;
  // Twelve points along a slanted line, with the normal's y part cycling through three values.
  for (int i = 0; i < 12; ++i)
    set.Add(-5.0 + 0.7 * i, 2.0 - 0.3 * i, 199.0 + 0.45 * i, 0.9, 0.1 * (i % 3), -0.45);
  ReferenceIntegration<TypeParam> ref(volume);
  DataLimits limits;
  for (int repeat = 0; repeat < 2; ++repeat) {
    ASSERT_TRUE(volume.Integrate(kIdentity, set.points.data(), set.normals.data(), set.colors.data(),
                                 set.size(), &limits));
    ref.Integrate(kIdentity, set, 0, set.size(), 0, this->kColour);
  }
  ExpectSameVoxels(volume, ref, 10000);
}

// One chunk's ICP normal equations, straight from the rules.
template <typename Volume>
IcpChunkSums ReferenceIcp(const Volume& vol, const double pose[12], const float* points, const float* normals,
                          int count) {
  IcpChunkSums sums;
  // Zeroing the whole struct also clears the lower triangle of the matrix, which is never filled,
  // so a bytewise comparison sees equal zeros there.
  std::memset(&sums, 0, sizeof sums);
  const float inv = vol.invVoxelSize;
  const float axisMin[3] = {vol.xMin, vol.yMin, vol.zMin};
  const int dims[3] = {vol.dimX, vol.dimY, vol.dimZ};
  float rows[12], R[9];
  VoxelRows(pose, inv, axisMin, rows);
  for (int i = 0; i < 9; ++i) R[i] = float(pose[(i / 3) * 4 + i % 3]);
  // The grid centre, in voxels, is the lever arm for the rotation terms, and s scales the
  // translation terms; for a 256-voxel grid, centre = 128 and s = 128.
  const float centre[3] = {float(vol.dimX) * 0.5f, float(vol.dimY) * 0.5f, float(vol.dimZ) * 0.5f};
  const float s = float(vol.dimZ) * 0.5f;
  // Search reach in voxels; 20 mm at 1 mm per voxel gives k = 0 to 20, inclusive.
  const float S = vol.searchRange * inv;
  double residualSum = 0;
  for (int i = 0; i < count; ++i) {
    const float* p = points + 3 * i;
    const float* m = normals + 3 * i;
    float X[3], N[3];
    bool inside = true;
    for (int a = 0; a < 3; ++a) {
      N[a] = R[a * 3] * m[0] + R[a * 3 + 1] * m[1] + R[a * 3 + 2] * m[2];
      X[a] = rows[a * 4] * p[0] + rows[a * 4 + 1] * p[1] + rows[a * 4 + 2] * p[2] + rows[a * 4 + 3];
      const int lo = int(X[a] - S * N[a]), hi = int(X[a] + S * N[a]);
      // Both ends of the search segment must stay below dims - 1, so that the +1 neighbours read
      // for the gradient stay inside the grid.
      inside = inside && lo >= 0 && lo < dims[a] - 1 && hi >= 0 && hi < dims[a] - 1;
    }
    if (!inside) continue;
    // The search: forward sample, then backward sample, at each step.
    int bestNeg = -32767, bestPos = 32767, negAt[3] = {}, posAt[3] = {}, h[3];
    bool negSeen = false, posSeen = false, negTaken = false, posTaken = false, found = false;
    // At each step, the forward sample X + kN looks for a negative followed by a non-negative, and
    // the backward sample X - kN for a non-negative followed by a negative; a forward hit breaks
    // before that step's backward sample is taken.
    for (int k = 0; k <= int(S) && !found; ++k) {
      const int f[3] = {int(float(k) * N[0] + X[0]), int(float(k) * N[1] + X[1]),
                        int(float(k) * N[2] + X[2])};
      const auto& vf = vol.VoxelAt(f[0], f[1], f[2]);
      if (vf.weight != 0) {
        if (vf.tsdf < 0) {
          negSeen = true;
          // bestNeg keeps the negative value closest to zero; negTaken makes the first negative
          // count even when it equals -32767.
          if (vf.tsdf > bestNeg || !negTaken) {
            bestNeg = vf.tsdf;
            std::memcpy(negAt, f, sizeof negAt);
            negTaken = true;
          }
        } else if (negSeen) {
          // Takes whichever side of the sign change is nearer zero, with a tie going to the
          // non-negative sample; for example, bestNeg = -300 and vf.tsdf = 200 pick f.
          std::memcpy(h, vf.tsdf <= -bestNeg ? f : negAt, sizeof h);
          found = true;
          break;
        }
      }
      const int g[3] = {int(X[0] - float(k) * N[0]), int(X[1] - float(k) * N[1]),
                        int(X[2] - float(k) * N[2])};
      const auto& vg = vol.VoxelAt(g[0], g[1], g[2]);
      if (vg.weight != 0) {
        if (vg.tsdf >= 0) {
          posSeen = true;
          if (vg.tsdf < bestPos || !posTaken) {
            bestPos = vg.tsdf;
            std::memcpy(posAt, g, sizeof posAt);
            posTaken = true;
          }
        } else if (posSeen) {
          // Here a tie goes to the negative sample g, since the comparison is strict.
          std::memcpy(h, bestPos < -vg.tsdf ? posAt : g, sizeof h);
          found = true;
        }
      }
    }
    if (!found) continue;
    const auto& c = vol.VoxelAt(h[0], h[1], h[2]);
    const auto& vx = vol.VoxelAt(h[0] + 1, h[1], h[2]);
    const auto& vy = vol.VoxelAt(h[0], h[1] + 1, h[2]);
    const auto& vz = vol.VoxelAt(h[0], h[1], h[2] + 1);
    // Any unobserved +1 neighbour drops the point, because its gradient would be undefined.
    if (vx.weight == 0 || vy.weight == 0 || vz.weight == 0) continue;
    const float g[3] = {float(vx.tsdf) - float(c.tsdf), float(vy.tsdf) - float(c.tsdf),
                        float(vz.tsdf) - float(c.tsdf)};
    const float lengthSq = g[0] * g[0] + g[1] * g[1] + g[2] * g[2];
    if (lengthSq == 0.0f) continue;
    uint32_t bits;
    std::memcpy(&bits, &lengthSq, 4);
    // An approximate 1 / sqrt(lengthSq) from the float's bit pattern, refined by one Newton step
    // on the next lines.
    bits = 1597463007u - (bits >> 1);
    float y;
    std::memcpy(&y, &bits, 4);
    y = y * (1.5f - 0.5f * lengthSq * y * y);
    const float n[3] = {g[0] * y, g[1] * y, g[2] * y};
    // A gradient that opposes the point's transformed normal is rejected as a different surface
    // side.
    if (n[0] * N[0] + n[1] * N[1] + n[2] * N[2] < 0.0f) continue;
    const float q[3] = {X[0] - centre[0], X[1] - centre[1], X[2] - centre[2]};
    // The first three entries are the z, x and y components of n × q, in that order; the last
    // three are the translation terms scaled by s.
    const float J[6] = {n[0] * q[1] - n[1] * q[0],
                        n[1] * q[2] - n[2] * q[1],
                        n[2] * q[0] - n[0] * q[2],
                        s * n[0],
                        s * n[1],
                        s * n[2]};
    // Point-to-plane distance from X to voxel h along n, less the voxel's decoded tsdf; the float
    // sum runs y, x, z in that order, and a different order rounds differently.
    const float r =
        ((float(h[1]) - X[1]) * n[1] + (float(h[0]) - X[0]) * n[0] + (float(h[2]) - X[2]) * n[2]) -
        float(c.tsdf) * vol.invTsdfScale;
    for (int a = 0; a < 6; ++a) {
      // Only the upper triangle b >= a is summed; each product is formed in float and then widened
      // to double.
      for (int b = a; b < 6; ++b) sums.matrix[a * 6 + b] += double(J[a] * J[b]);
      sums.vector[a] += double(r * J[a]);
    }
    residualSum += double(std::fabs(r));
    ++sums.matched;
  }
  // Dividing the mean by inv converts it from voxels to millimetres; with no matches, the result
  // is 0.
  sums.meanResidual = sums.matched > 0 ? (residualSum / sums.matched) / double(inv) : 0.0;
  return sums;
}

void ExpectSameSums(const IcpChunkSums& a, const IcpChunkSums& b) {
  // memcmp makes the comparison bitwise, so a -0.0 against a 0.0 also fails.
  EXPECT_EQ(a.matched, b.matched);
  EXPECT_EQ(std::memcmp(a.matrix, b.matrix, sizeof a.matrix), 0);
  EXPECT_EQ(std::memcmp(a.vector, b.vector, sizeof a.vector), 0);
  EXPECT_EQ(std::memcmp(&a.meanResidual, &b.meanResidual, sizeof a.meanResidual), 0);
}

TYPED_TEST(ReferenceFusion, IcpChunkSumsMatchTheReferenceBitForBit) {
  // Builds the model by fusing every frame through the worker path.
  auto fused = MakeContext<TypeParam>(2);
  for (size_t f = 0; f < this->frames_.seen.size(); ++f) {
    synthetic::PointSet& frame = this->frames_.seen[f];
    fused->points = frame.points.data();
    fused->normals = frame.normals.data();
    fused->colors = frame.colors.data();
    fused->pointCount1 = fused->pointCount2 = fused->pointCount3 = frame.size();
    ASSERT_TRUE(IntegrateFrame(fused.get(), this->frames_.poses[f].data()));
  }
  TypeParam& volume = VolumeOf<TypeParam>(*fused);
  // A frame seen from a pose the tracking does not know yet.
  double truth[12];
  // The new frame is seen from this pose; tracking starts both from identity and from the true
  // pose.
  GetTransformByEuler(1.0, -0.7, 0.6, 0, 0, 205, 0.5, -0.4, 0.6, truth);
  synthetic::PointSet frame = synthetic::SeenFrom(this->frames_.world, truth);
  for (const double* pose : {kIdentity, static_cast<const double*>(truth)}) {
    const IcpChunkSums whole =
        ReferenceIcp(volume, pose, frame.points.data(), frame.normals.data(), frame.size());
    EXPECT_GT(whole.matched, 10000);
    for (int workers : {1, 2, 3, 4}) {
      SCOPED_TRACE(testing::Message() << workers << " workers");
      while (fused->workerCount < workers) ASSERT_TRUE(StartWorker(fused.get()));
      while (fused->workerCount > workers) ASSERT_TRUE(StopWorker(fused.get()));
      fused->points = frame.points.data();
      fused->normals = frame.normals.data();
      fused->pointCount1 = fused->pointCount2 = fused->pointCount3 = frame.size();
      double newPose[12], meanError = -1;
      int matched = -1;
      ASSERT_TRUE(TrackFrame(fused.get(), pose, newPose, &meanError, &matched));
      // Each chunk's sums, then their total in worker order.
      double matrix[36] = {}, vector[6] = {}, residual = 0;
      int total = 0;
      for (int w = 0; w < workers; ++w) {
        const PointChunk c = TrackingChunk(frame.size(), workers, w);
        const IcpChunkSums ref =
            ReferenceIcp(volume, pose, &frame.points[3 * c.start], &frame.normals[3 * c.start], c.count);
        ExpectSameSums(fused->workers[w].icp, ref);
        if (workers == 1) ExpectSameSums(fused->workers[w].icp, whole);
        for (int k = 0; k < 36; ++k) matrix[k] += ref.matrix[k];
        for (int k = 0; k < 6; ++k) vector[k] += ref.vector[k];
        // Rebuilds the residual total from each chunk's mean and count.
        residual += ref.matched * ref.meanResidual;
        total += ref.matched;
      }
      EXPECT_EQ(matched, total);
      EXPECT_EQ(meanError, residual / total);
      double expectedPose[12];
      std::memcpy(expectedPose, pose, sizeof expectedPose);
      // Solving on the reference totals must give exactly the pose that TrackFrame returned.
      volume.SolveIcp(matrix, vector, expectedPose);
      EXPECT_EQ(std::memcmp(newPose, expectedPose, sizeof newPose), 0);
    }
  }
}

}  // namespace
