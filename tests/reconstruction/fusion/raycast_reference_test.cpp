// The preview ray-cast against a plain reference that follows the per-pixel
// steps one by one (entry, march by repeated addition, truncation, refinement
// forward then backward, forward-difference gradient with the fast inverse
// square root, shade and colour), on volumes fused from several views of an
// ellipsoid. The production kernels take short cuts for speed; every output
// must still be the same bytes.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "reconstruction/fusion/grain_volume.h"
#include "reconstruction/rigid_pose.h"
#include "support/synthetic_surfaces.h"

namespace {

constexpr double kObjectDepthMm = 325.0;  // the turning axis crosses the optical axis here

// The straightforward ray-cast of one band, into the volume's depth buffer
// and the given outputs.
template <typename Voxel>
class ReferenceRayCast {
 public:
  ReferenceRayCast(const GrainVolumeT<Voxel>& vol, std::vector<float>* depthBuffer, const double pose[12])
      : vol_(vol), depth_(*depthBuffer) {
    const double inv = vol.invVoxelSize;
    const float axisMin[3] = {vol.xMin, vol.yMin, vol.zMin};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) rows_[i][j] = static_cast<float>(inv * pose[4 * i + j]);
      rows_[i][3] = static_cast<float>((pose[4 * i + 3] - axisMin[i]) * inv);
      D_[i] = static_cast<float>(pose[4 * i + 2]);
    }
    const float T = vol.truncation / vol.voxelSize;
    step_ = T + T - 1.0f;
    reach_ = static_cast<int>(4.0f * T);
    const int dims[3] = {vol.dimX, vol.dimY, vol.dimZ};
    for (int a = 0; a < 3; ++a) {
      lo_[a] = std::max(0.0f, vol.dataLimits.min[a] - step_);
      hi_[a] = std::min(static_cast<float>(dims[a] - 1), vol.dataLimits.max[a] + step_);
    }
  }

  void Band(int firstRow, int rowCount, bool fullTrace, float* depthOut, uint8_t* shadeOut,
            uint8_t* colorOut) {
    const int width = vol_.previewWidth, lastRow = firstRow + rowCount - 1;
    for (int v = firstRow; v <= lastRow; ++v)
      for (int u = 0; u < width; ++u) {
        depth_[v * width + u] = 0.0f;
        if (shadeOut) shadeOut[v * width + u] = 0;
        if (colorOut) std::memset(colorOut + 3 * (v * width + u), 0, 3);
      }
    if (fullTrace) {
      for (int v = firstRow; v <= lastRow; ++v)
        for (int u = 0; u < width; ++u) {
          Pixel p;
          if (!Trace(u, v, &p)) continue;
          if (p.shaded) depth_[v * width + u] = p.t;
          Write(p, v * width + u, shadeOut, colorOut);
        }
    } else {
      for (int v = firstRow + 1; v <= lastRow; v += 3)
        for (int u = 1; u < width; u += 3) {
          Pixel p;
          if (!Trace(u, v, &p)) continue;
          Write(p, v * width + u, shadeOut, colorOut);
          if (!p.shaded) continue;
          const int blockLast = lastRow - (v + 1) <= 1 ? lastRow : v + 1;
          for (int bv = v - 1; bv <= blockLast; ++bv)
            for (int bu = u - 1; bu <= u + 1 && bu < width; ++bu) depth_[bv * width + bu] = p.t;
        }
      for (int v = firstRow; v <= lastRow; ++v)
        for (int u = 0; u < width; ++u) {
          const int i = v * width + u;
          if (!(depth_[i] > 0.0f)) continue;
          float O[3], P[3];
          Origin(u, v, O);
          for (int a = 0; a < 3; ++a) P[a] = O[a] + depth_[i] * D_[a];
          Pixel p;
          if (Inside(P) && Observed(P)) {
            const Voxel& start = At(P);
            if (Refine(O, depth_[i], start.tsdf < 0, &p)) depth_[i] = p.t;
          }
          Write(p, i, shadeOut, colorOut);
        }
    }
    if (depthOut)
      for (int v = firstRow; v <= lastRow; ++v)
        for (int u = 0; u < width; ++u) depthOut[v * width + u] = depth_[v * width + u];
  }

  // What the casts met, so that the test can show it covers every case.
  int untouched = 0, background = 0, front = 0, back = 0, unshadedCrossings = 0, parallelAxes = 0;

 private:
  struct Pixel {
    float t = 0.0f;
    bool shaded = false;
    uint8_t shade = 30;
    uint8_t bgr[3] = {0, 0, 0};
  };

  static void Write(const Pixel& p, int i, uint8_t* shadeOut, uint8_t* colorOut) {
    if (shadeOut) shadeOut[i] = p.shade;
    if (colorOut) std::memcpy(colorOut + 3 * i, p.bgr, 3);
  }

  void Origin(int u, int v, float O[3]) const {
    const float x = static_cast<float>(vol_.previewCentreX - u) * vol_.previewScale;
    const float y = static_cast<float>(vol_.previewCentreY - v) * vol_.previewScale;
    for (int i = 0; i < 3; ++i) O[i] = rows_[i][0] * x + rows_[i][1] * y + rows_[i][2] * 0.0f + rows_[i][3];
  }

  bool Inside(const float p[3]) const {
    for (int a = 0; a < 3; ++a)
      if (!(lo_[a] <= p[a] && p[a] < hi_[a])) return false;
    return true;
  }
  const Voxel& At(const float p[3]) const {
    return vol_.VoxelAt(static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2]));
  }
  bool Observed(const float p[3]) const { return At(p).weight != 0; }

  // False: the pixel stays untouched. Otherwise *p is the hit or background.
  bool Trace(int u, int v, Pixel* p) {
    float O[3];
    Origin(u, v, O);
    float tEntry = FLT_MAX;
    for (int a = 0; a < 3; ++a) {
      if (!(std::fabs(static_cast<double>(D_[a])) > 1e-5)) {
        ++parallelAxes;
        continue;
      }
      const float face = D_[a] > 0 ? lo_[a] : hi_[a];
      const float t = (face - O[a]) / D_[a];
      bool inside = true;
      for (int b = 0; b < 3; ++b) {
        if (b == a) continue;
        const float pb = O[b] + t * D_[b];
        inside = inside && lo_[b] <= pb && pb < hi_[b];
      }
      if (inside && t < tEntry) tEntry = t;
    }
    if (tEntry == FLT_MAX) {
      ++untouched;
      return false;
    }
    float P[3];
    for (int a = 0; a < 3; ++a) P[a] = O[a] + std::max(tEntry, 0.0f) * D_[a];
    for (;;) {
      for (int a = 0; a < 3; ++a) P[a] = P[a] + step_ * D_[a];
      if (!Inside(P)) {
        ++untouched;
        return false;
      }
      if (Observed(P)) break;
    }
    const float t0 = (P[0] - O[0]) * D_[0] + (P[1] - O[1]) * D_[1] + (P[2] - O[2]) * D_[2];
    Refine(O, t0, At(P).tsdf < 0, p);
    return true;
  }

  // Looks for the crossing from t0 and shades it; false when none was found.
  bool Refine(const float O[3], float t0, bool startNegative, Pixel* p) {
    for (int k = 1; k <= reach_; ++k)
      for (float t : {t0 + static_cast<float>(k), t0 - static_cast<float>(k)}) {
        float P[3];
        for (int a = 0; a < 3; ++a) P[a] = O[a] + t * D_[a];
        if (!Inside(P)) continue;
        const Voxel& h = At(P);
        if (h.weight == 0 || (h.tsdf < 0) == startNegative) continue;
        p->t = t;
        Shade(static_cast<int>(P[0]), static_cast<int>(P[1]), static_cast<int>(P[2]), p);
        return true;
      }
    ++background;
    return false;
  }

  void Shade(int x, int y, int z, Pixel* p) {
    const Voxel& c = vol_.VoxelAt(x, y, z);
    const Voxel* n[3] = {&vol_.VoxelAt(x + 1, y, z), &vol_.VoxelAt(x, y + 1, z), &vol_.VoxelAt(x, y, z + 1)};
    float g[3];
    for (int a = 0; a < 3; ++a) {
      if (n[a]->weight == 0) {
        ++unshadedCrossings;
        return;
      }
      g[a] = static_cast<float>(n[a]->tsdf - c.tsdf);
    }
    const float lengthSq = g[0] * g[0] + g[1] * g[1] + g[2] * g[2];
    if (lengthSq == 0.0f) {
      ++unshadedCrossings;
      return;
    }
    // The published fast inverse square root, one Newton step.
    const float half = 0.5f * lengthSq;
    uint32_t bits;
    std::memcpy(&bits, &lengthSq, 4);
    bits = 1597463007u - (bits >> 1);
    float r;
    std::memcpy(&r, &bits, 4);
    r = r * (1.5f - half * r * r);
    const float s = (g[0] * r) * D_[0] + (g[1] * r) * D_[1] + (g[2] * r) * D_[2];
    p->shaded = true;
    if (s >= 0.0f) {
      ++back;
      p->shade = static_cast<uint8_t>(30 - static_cast<int>(s * 30.0f * s));
      p->bgr[0] = static_cast<uint8_t>(static_cast<int>(s * 60.0f * s));
    } else {
      ++front;
      p->shade = static_cast<uint8_t>(static_cast<int>(s * 225.0f * s) + 30);
      if constexpr (VoxelTraits<Voxel>::kColor) {
        p->bgr[0] = c.color[2];
        p->bgr[1] = c.color[1];
        p->bgr[2] = c.color[0];
      }
    }
  }

  const GrainVolumeT<Voxel>& vol_;
  std::vector<float>& depth_;
  float rows_[3][4], D_[3], step_, lo_[3], hi_[3];
  int reach_;
};

// Integrates the views `first` .. `last` of an ellipsoid, taken every 30
// degrees about the vertical axis through kObjectDepthMm, into vol.
template <typename Voxel>
void IntegrateViews(GrainVolumeT<Voxel>* vol, const double centre[3], const double radii[3], int first,
                    int last) {
  const synthetic::PointSet object = synthetic::SampleEllipsoid(centre, radii, 0.65);
  for (int view = first; view <= last; ++view) {
    double pose[12];
    GetTransformByEuler(0, 30.0 * view, 0, 0, 0, kObjectDepthMm, 0, 0, 0, pose);
    const synthetic::PointSet seen = synthetic::FacingCamera(synthetic::SeenFrom(object, pose));
    DataLimits limits;
    ASSERT_TRUE(vol->Integrate(pose, seen.points.data(), seen.normals.data(), seen.colors.data(), seen.size(),
                               &limits));
    vol->dataLimits.Merge(limits);
  }
}

// The ellipsoid the volumes below are fused from, mm.
constexpr double kEllipsoidCentre[3] = {2.3, -1.7, kObjectDepthMm + 0.4};
constexpr double kEllipsoidRadii[3] = {34, 27, 22};

// An empty volume of 1 mm voxels around the ellipsoid.
template <typename Voxel>
std::unique_ptr<GrainVolumeT<Voxel>> EllipsoidVolume() {
  auto vol = std::make_unique<GrainVolumeT<Voxel>>(1.0f, 192, 160, 160, 0.0f, 0.0f,
                                                   static_cast<float>(kObjectDepthMm), 64);
  vol->Set3DDataCharacteristics(0.65f, 1.0f);
  vol->SetColorSpreadRange(0.5f);
  return vol;
}

// The ellipsoid fused from views over half a turn, so the far side is partly
// unobserved and shows back faces and holes.
template <typename Voxel>
std::unique_ptr<GrainVolumeT<Voxel>> FusedEllipsoid() {
  auto vol = EllipsoidVolume<Voxel>();
  IntegrateViews(vol.get(), kEllipsoidCentre, kEllipsoidRadii, 0, 6);
  return vol;
}

struct ViewCase {
  const char* name;
  double ax, ay, az;  // Euler angles, degrees
  double tx, ty, tz;  // translation after the turn about the object, mm
};

// Off-axis views, views straight along the volume's axes (rays parallel to
// two or, with a rounding residue below 1e-5, to one of the box's axes) and a
// camera inside the box.
const ViewCase kViews[] = {
    {"turned47", 0, 47, 0, 0, 0, 0},       {"oblique", 8, -11, 2, 1.5, -0.7, 0},
    {"alongZ", 0, 0, 0, 0.3, 0.2, 0},      {"alongX", 0, 90, 0, 0, 0, 0},
    {"alongMinusY", 90, 0, 0, 0, 0, 0},    {"backSide", 0, 200, 5, 0, 0, 0},
    {"insideBox", 3, 20, -4, 0, 0, 300.0}, {"farAway", -4, 33, 7, 2.0, -1.0, -30000.0},
};

struct Image {
  int width, height, centreX, centreY;
  float scale;  // mm per pixel
};
const Image kImages[] = {{160, 120, 80, 60, 0.55f}, {97, 61, 40, 33, 1.1f}, {128, 101, 70, 44, 0.21f}};

// Band splits: the whole image at once, the full trace's 8-row takes from
// the top down, and uneven bands that end near a coarse sample row.
std::vector<std::pair<int, int>> Bands(int height, int split) {
  std::vector<std::pair<int, int>> bands;
  if (split == 0) {
    bands.push_back({0, height});
  } else if (split == 1) {
    for (int end = height; end > 0; end -= 8)
      bands.push_back({std::max(0, end - 8), end - std::max(0, end - 8)});
  } else {
    const int sizes[] = {5, 7, 1, 2, 11, 4, 3};
    for (int first = 0, i = 0; first < height; ++i) {
      const int n = std::min(sizes[i % 7], height - first);
      bands.push_back({first, n});
      first += n;
    }
  }
  return bands;
}

template <typename Voxel>
class RayCastReference : public testing::Test {
 protected:
  static void SetUpTestSuite() { volume_ = FusedEllipsoid<Voxel>().release(); }
  static void TearDownTestSuite() {
    delete volume_;
    volume_ = nullptr;
  }
  static GrainVolumeT<Voxel>* volume_;
};
template <typename Voxel>
GrainVolumeT<Voxel>* RayCastReference<Voxel>::volume_ = nullptr;

using VoxelTypes = testing::Types<ColorVoxel, GreyVoxel>;
TYPED_TEST_SUITE(RayCastReference, VoxelTypes);

TYPED_TEST(RayCastReference, EveryOutputEqualsTheReferenceBitForBit) {
  GrainVolumeT<TypeParam>& vol = *this->volume_;
  ASSERT_TRUE(vol.Usable());
  ASSERT_EQ(vol.errorFlag.load(), 0);
  constexpr int kCanary = 16;
  int untouched = 0, background = 0, front = 0, back = 0, unshaded = 0, parallel = 0, compared = 0;
  for (const ViewCase& view : kViews)
    for (const Image& image : kImages)
      for (int split = 0; split < 3; ++split)
        for (bool fullTrace : {true, false})
          for (bool allOutputs : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << view.name << " " << image.width << "x" << image.height << " split " << split
                         << (fullTrace ? " full" : " coarse") << (allOutputs ? "" : " depth only"));
            double turn[12], pose[12];
            GetTransformByEuler(view.ax, view.ay, view.az, 0, 0, kObjectDepthMm, view.tx, view.ty, 0, turn);
            std::memcpy(pose, turn, sizeof pose);
            pose[11] += view.tz;
            ASSERT_TRUE(
                vol.SetViewingParams(image.scale, image.width, image.height, image.centreX, image.centreY));
            const size_t n = static_cast<size_t>(image.width) * image.height;
            std::vector<float> depth(n + kCanary, -3.0f), refDepth(n, -3.0f), refBuffer(n, 9.0f);
            std::vector<uint8_t> shade(n + kCanary, 0xAB), refShade(n, 0xAB);
            std::vector<uint8_t> color(3 * n + kCanary, 0xAB), refColor(3 * n, 0xAB);
            uint8_t* shadeOut = allOutputs ? shade.data() : nullptr;
            uint8_t* colorOut = allOutputs ? color.data() : nullptr;
            ReferenceRayCast<TypeParam> reference(vol, &refBuffer, pose);
            for (const auto& band : Bands(image.height, split)) {
              ASSERT_TRUE(vol.RayCastRows(pose, band.first, band.second, fullTrace, depth.data(), shadeOut,
                                          colorOut));
              reference.Band(band.first, band.second, fullTrace, refDepth.data(),
                             allOutputs ? refShade.data() : nullptr,
                             allOutputs && VoxelTraits<TypeParam>::kColor ? refColor.data() : nullptr);
            }
            ASSERT_EQ(std::memcmp(depth.data(), refDepth.data(), n * sizeof(float)), 0);
            ASSERT_EQ(std::memcmp(vol.depthBuffer.data(), refBuffer.data(), n * sizeof(float)), 0);
            if (allOutputs) {
              ASSERT_EQ(std::memcmp(shade.data(), refShade.data(), n), 0);
              ASSERT_EQ(std::memcmp(color.data(), refColor.data(), 3 * n), 0);
            }
            for (int i = 0; i < kCanary; ++i) {
              ASSERT_EQ(depth[n + i], -3.0f);
              ASSERT_EQ(shade[n + i], 0xAB);
              ASSERT_EQ(color[3 * n + i], 0xAB);
            }
            untouched += reference.untouched;
            background += reference.background;
            front += reference.front;
            back += reference.back;
            unshaded += reference.unshadedCrossings;
            parallel += reference.parallelAxes;
            ++compared;
          }
  // The comparison is only worth something when every kind of pixel occurs.
  EXPECT_GT(untouched, 10000);
  EXPECT_GT(background, 1000);
  EXPECT_GT(front, 100000);
  EXPECT_GT(back, 1000);
  EXPECT_GT(unshaded, 100);
  EXPECT_GT(parallel, 10000);
  EXPECT_EQ(compared, 8 * 3 * 3 * 2 * 2);
}

// Ray-casts the volume from several views both as the engine does (one
// footprint for the whole image, handed to 8-row bands) and band by band
// with each band's own footprint, in both traces; every output must equal
// the reference. Returns the pixels that met observed voxels.
template <typename Voxel>
int ExpectPreviewsEqualReference(GrainVolumeT<Voxel>& vol) {
  const Image image{160, 120, 80, 60, 0.55f};
  const size_t n = static_cast<size_t>(image.width) * image.height;
  int touched = 0;
  for (const ViewCase& view : {kViews[0], kViews[1], kViews[5], kViews[6]})
    for (bool fullTrace : {true, false})
      for (bool imageFootprint : {true, false}) {
        SCOPED_TRACE(testing::Message() << view.name << (fullTrace ? " full" : " coarse")
                                        << (imageFootprint ? " image footprint" : " band footprints"));
        double pose[12];
        GetTransformByEuler(view.ax, view.ay, view.az, 0, 0, kObjectDepthMm, view.tx, view.ty, 0, pose);
        pose[11] += view.tz;
        EXPECT_TRUE(
            vol.SetViewingParams(image.scale, image.width, image.height, image.centreX, image.centreY));
        std::vector<RowSpan> spans;
        const bool formed = imageFootprint && vol.PreviewFootprint(pose, &spans);
        EXPECT_EQ(formed, imageFootprint);
        std::vector<float> depth(n, -3.0f), refDepth(n, -3.0f), refBuffer(n, 9.0f);
        std::vector<uint8_t> shade(n, 0xAB), refShade(n, 0xAB), color(3 * n, 0xAB), refColor(3 * n, 0xAB);
        ReferenceRayCast<Voxel> reference(vol, &refBuffer, pose);
        for (const auto& band : Bands(image.height, 1)) {
          EXPECT_TRUE(vol.RayCastRows(pose, band.first, band.second, fullTrace, depth.data(), shade.data(),
                                      color.data(), formed ? spans.data() + band.first : nullptr));
          reference.Band(band.first, band.second, fullTrace, refDepth.data(), refShade.data(),
                         VoxelTraits<Voxel>::kColor ? refColor.data() : nullptr);
        }
        EXPECT_EQ(std::memcmp(depth.data(), refDepth.data(), n * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(vol.depthBuffer.data(), refBuffer.data(), n * sizeof(float)), 0);
        EXPECT_EQ(shade, refShade);
        if (VoxelTraits<Voxel>::kColor) {
          EXPECT_EQ(color, refColor);
        }
        for (uint8_t s : shade) touched += s != 0;
      }
  return touched;
}

// Every voxel with weight != 0 lies in a block marked in the occupancy, the
// footprint's only source; after a reset no block is marked.
template <typename Voxel>
void ExpectObservedVoxelsMarked(const GrainVolumeT<Voxel>& vol) {
  int observed = 0;
  for (int slot = 1; slot < vol.GrainCounter(); ++slot)
    for (int i = 0; i < kGrainVoxels; ++i)
      if (vol.VoxelIn(slot, i).weight != 0) {
        ++observed;
        ASSERT_NE(vol.BlocksOf(slot, BlockWordOf(i)) & BlockBitOf(i), 0u) << slot << " " << i;
      }
  EXPECT_GT(observed, 0);
}

template <typename Voxel>
class RayCastFootprint : public testing::Test {};
TYPED_TEST_SUITE(RayCastFootprint, VoxelTypes);

TYPED_TEST(RayCastFootprint, ImageFootprintGivesTheSameBytesOnTheFusedVolume) {
  auto vol = FusedEllipsoid<TypeParam>();
  ExpectObservedVoxelsMarked(*vol);
  EXPECT_GT(ExpectPreviewsEqualReference(*vol), 20000);
}

// The occupancy is kept by the integration: what a later integration adds,
// also in grains that did not exist before, shows in the next preview, and
// a reset followed by another object leaves nothing of the first behind.
TYPED_TEST(RayCastFootprint, FollowsLaterIntegrationResetAndRescan) {
  auto vol = EllipsoidVolume<TypeParam>();
  // One side first: the far side's grains and blocks are empty.
  IntegrateViews(vol.get(), kEllipsoidCentre, kEllipsoidRadii, 0, 0);
  const int grainsOneSide = vol->GrainCounter();
  const int oneSide = ExpectPreviewsEqualReference(*vol);
  // Then the far side and a second, small object in grains of its own.
  IntegrateViews(vol.get(), kEllipsoidCentre, kEllipsoidRadii, 3, 6);
  const double aside[3] = {-50.0, 35.0, kObjectDepthMm - 30.0}, small[3] = {9, 8, 7};
  IntegrateViews(vol.get(), aside, small, 0, 1);
  EXPECT_GT(vol->GrainCounter(), grainsOneSide);
  ExpectObservedVoxelsMarked(*vol);
  EXPECT_GT(ExpectPreviewsEqualReference(*vol), oneSide + 5000);

  // A point written directly marks its block too.
  const int x = 17, y = 150, z = 3;  // far from both objects
  TypeParam* v = vol->GrainVoxelForWrite(x, y, z);
  ASSERT_NE(v, nullptr);
  const int slot = vol->SlotOf(vol->CellIndex(x, y, z)),
            index = GrainVolumeT<TypeParam>::InGrainIndex(x, y, z);
  EXPECT_NE(vol->BlocksOf(slot, BlockWordOf(index)) & BlockBitOf(index), 0u);

  ASSERT_TRUE(vol->ResetVolume());
  for (int s = 0; s < vol->poolCapacity; ++s)
    for (int word = 0; word < kBlocksPerEdge; ++word) ASSERT_EQ(vol->BlocksOf(s, word), 0u) << s;
  EXPECT_EQ(ExpectPreviewsEqualReference(*vol), 0);
  // Another object after the reset reuses the slots in another order.
  const double moved[3] = {-8.0, 6.0, kObjectDepthMm - 5.0};
  IntegrateViews(vol.get(), moved, kEllipsoidRadii, 2, 4);
  ExpectObservedVoxelsMarked(*vol);
  EXPECT_GT(ExpectPreviewsEqualReference(*vol), 10000);
}

}  // namespace
