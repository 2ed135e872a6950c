/*
 * Sizes the orthographic preview, derives each ray-cast's constants from a pose, and renders bands
 * of preview rows. SetViewingParams must run first: it sets the size and allocates depthBuffer,
 * which RayCastRows indexes as a whole image at v * width + u. RayCastRows clears its band and
 * limits each row to footprint spans, supplied or computed. It then either traces every span
 * pixel, or traces one pixel in nine and refines every pixel whose depth that seeded. Depth 0
 * means no hit throughout.
 */
#include "reconstruction/fusion/raycast_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "reconstruction/fusion/raycast_footprint.h"

namespace {

// Largest preview accepted, in pixels.
constexpr int64_t kMaxPreviewPixels = int64_t{1} << 26;

// Colour takes 3 bytes per pixel, so pixel 5 fills bytes 15 to 17; a null output is skipped.
void WritePixel(const RayResult& r, int index, uint8_t* shadeOut, uint8_t* colorOut) {
  if (shadeOut) shadeOut[index] = r.shade;
  if (colorOut) std::memcpy(colorOut + 3 * static_cast<size_t>(index), r.bgr, 3);
}

}  // namespace

template <typename Voxel>
bool GrainVolumeT<Voxel>::SetViewingParams(float scale, int width, int height, int centreX, int centreY) {
  // The product is taken in 64 bits, so 100000 x 100000 is refused instead of overflowing int.
  if (width <= 0 || height <= 0 || int64_t{width} * height > kMaxPreviewPixels) {
    std::printf("Fusion preview: refused size %d x %d\n", width, height);
    return false;
  }
  previewCentreX = centreX;
  previewCentreY = centreY;
  previewScale = scale;
  try {
    // Width and height are stored only after this succeeds, so they keep matching depthBuffer's
    // size.
    depthBuffer.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0.0f);
  } catch (const std::bad_alloc&) {
    errorFlag = 1;
    return false;
  }
  previewWidth = width;
  previewHeight = height;
  return true;
}

namespace {

// The per-call constants of a ray-cast under the pose.
template <typename Voxel>
void SetUpRayCast(const GrainVolumeT<Voxel>& vol, const double pose[12], RayCastConstants* out) {
  RayCastConstants& k = *out;
  const float axisMin[3] = {vol.xMin, vol.yMin, vol.zMin};
  PoseToVoxelRows(pose, vol.invVoxelSize, axisMin, k.toVoxel);
  // The pose is 3x4 row-major, so elements 2, 6 and 10 form the rotation's third column.
  k.D[0] = static_cast<float>(pose[2]);
  k.D[1] = static_cast<float>(pose[6]);
  k.D[2] = static_cast<float>(pose[10]);
  for (int a = 0; a < 3; ++a) k.entryAxis[a] = std::fabs(static_cast<double>(k.D[a])) > 1e-5;
  const float T = vol.truncation / vol.voxelSize;
  // With truncation at 3 voxels, T = 3 and step = 5; a T below 1 gives a step below 1, which
  // RayCastRows refuses.
  k.step = T + T - 1.0f;
  for (int a = 0; a < 3; ++a) k.advance[a] = k.step * k.D[a];
  // T = 3 gives a reach of 12 voxels.
  k.reach = static_cast<int>(std::min(4.0f * T, 1e6f));
  const int dims[3] = {vol.dimX, vol.dimY, vol.dimZ};
  for (int a = 0; a < 3; ++a) {
    // The observed data limits, widened by one step and clamped to the volume's index range.
    k.lo[a] = std::max(0.0f, vol.dataLimits.min[a] - k.step);
    k.hi[a] = std::min(static_cast<float>(dims[a] - 1), vol.dataLimits.max[a] + k.step);
  }
  // FillLanes copies the scalar fields, so it runs only after they are all set.
  FillLanes(&k);
  k.scale = vol.previewScale;
  k.centreX = vol.previewCentreX;
  k.centreY = vol.previewCentreY;
}

}  // namespace

template <typename Voxel>
bool GrainVolumeT<Voxel>::PreviewFootprint(const double pose[12], std::vector<RowSpan>* spans) const {
  RayCastConstants k;
  SetUpRayCast(*this, pose, &k);
  try {
    // One span per image row, indexed from row 0.
    spans->resize(static_cast<size_t>(previewHeight));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return GrainFootprint(*this, pose, k, previewWidth, 0, spans);
}

template <typename Voxel>
bool GrainVolumeT<Voxel>::RayCastRows(const double pose[12], int firstRow, int rowCount, bool fullTrace,
                                      float* depthOut, uint8_t* shadeOut, uint8_t* colorOut,
                                      const RowSpan* imageSpans) {
  // Grey voxels carry no colour, so nothing is written to the colour output.
  if (!VoxelTraits<Voxel>::kColor) colorOut = nullptr;
  const int width = previewWidth;
  // A band outside the image returns true and writes nothing.
  if (firstRow < 0 || rowCount <= 0 || firstRow + rowCount > previewHeight) return true;
  const size_t bandStart = static_cast<size_t>(firstRow) * width;
  const size_t bandPixels = static_cast<size_t>(rowCount) * width;
  // Clearing first leaves untraced pixels at depth 0, shade 0 and black.
  std::fill_n(depthBuffer.data() + bandStart, bandPixels, 0.0f);
  if (shadeOut) std::memset(shadeOut + bandStart, 0, bandPixels);
  if (colorOut) std::memset(colorOut + 3 * bandStart, 0, 3 * bandPixels);

  RayCastConstants k;
  SetUpRayCast(*this, pose, &k);
  // Without a band of observed voxels (no data characteristics yet) the march
  // would not advance.
  if (!(k.step >= 1.0f)) return true;

  const int lastRow = firstRow + rowCount - 1;
  // Pixels outside the footprint of the written blocks stay untouched: no
  // need to trace them.
  std::vector<RowSpan> bandSpans;
  const RowSpan* spans = imageSpans;
  if (!spans) {
    bandSpans.resize(static_cast<size_t>(rowCount));
    // If the footprint cannot be found, each row is traced across its full width.
    if (!GrainFootprint(*this, pose, k, width, firstRow, &bandSpans))
      bandSpans.assign(bandSpans.size(), RowSpan{0, width});
    spans = bandSpans.data();
  }
  // Where the previous ray began its march: the next one usually begins there.
  RayVoxelCursor<Voxel> startRegion(*this, k);
  // One memo serves the whole band, so neighbouring pixels that hit the same voxel shade it once.
  ShadeMemo memo;
  if (fullTrace) {
    for (int v = firstRow; v <= lastRow; ++v)
      for (int u = spans[v - firstRow].begin; u < spans[v - firstRow].end; ++u) {
        RayResult r;
        const RayOutcome outcome = TraceRay(*this, k, u, v, &startRegion, &memo, &r);
        if (outcome == RayOutcome::Untouched) continue;
        const int index = v * width + u;
        // A crossing shaded as background keeps depth 0, like any background.
        if (outcome == RayOutcome::Hit) depthBuffer[index] = r.depth;
        WritePixel(r, index, shadeOut, colorOut);
      }
  } else {
    // One pixel in nine is traced; its depth seeds the 3 x 3 block around it
    // (down to the band's last row when at most one row would be left
    // below). The block is clipped to the row and the band.
    for (int v = firstRow + 1; v <= lastRow; v += 3)
      for (int u = 1; u < spans[v - firstRow].end; u += 3) {
        // Samples sit at u = 1, 4, 7, … from column 0, so blocks stay aligned whatever the span
        // begins at.
        if (u < spans[v - firstRow].begin) continue;
        RayResult r;
        const RayOutcome outcome = TraceRay(*this, k, u, v, &startRegion, &memo, &r);
        if (outcome == RayOutcome::Untouched) continue;
        WritePixel(r, v * width + u, shadeOut, colorOut);
        if (outcome != RayOutcome::Hit) continue;
        // For band rows 0 to 6 and v = 4, 6 − 5 = 1, so the block covers rows 3 to 6 and row 6
        // gets a seed.
        const int blockLast = lastRow - (v + 1) <= 1 ? lastRow : v + 1;
        // u starts at 1, so u − 1 never falls below column 0.
        for (int bv = v - 1; bv <= blockLast; ++bv)
          for (int bu = u - 1; bu <= std::min(u + 1, width - 1); ++bu) depthBuffer[bv * width + bu] = r.depth;
      }
    // Every column is scanned, not only the spans, because seeded blocks may reach past a span's
    // edge.
    for (int v = firstRow; v <= lastRow; ++v)
      for (int u = 0; u < width; ++u) {
        const int index = v * width + u;
        // Written as a negated comparison, this also skips NaN depths.
        if (!(depthBuffer[index] > 0.0f)) continue;
        RayResult r;
        const RayOutcome outcome =
            RefineFromDepth(*this, k, u, v, depthBuffer[index], &startRegion, &memo, &r);
        // Here the crossing's depth is kept even when it is shaded as
        // background.
        if (outcome == RayOutcome::Hit || outcome == RayOutcome::HitUnshaded) depthBuffer[index] = r.depth;
        WritePixel(r, index, shadeOut, colorOut);
      }
  }
  // The caller's depth image gets the band at the same offset as in depthBuffer.
  if (depthOut) std::memcpy(depthOut + bandStart, depthBuffer.data() + bandStart, bandPixels * sizeof(float));
  return true;
}

// Explicit instantiations let other files link these member templates for both voxel types.
template bool GrainVolumeT<GreyVoxel>::SetViewingParams(float, int, int, int, int);
template bool GrainVolumeT<ColorVoxel>::SetViewingParams(float, int, int, int, int);
template bool GrainVolumeT<GreyVoxel>::RayCastRows(const double*, int, int, bool, float*, uint8_t*, uint8_t*,
                                                   const RowSpan*);
template bool GrainVolumeT<ColorVoxel>::RayCastRows(const double*, int, int, bool, float*, uint8_t*, uint8_t*,
                                                    const RowSpan*);
template bool GrainVolumeT<GreyVoxel>::PreviewFootprint(const double*, std::vector<RowSpan>*) const;
template bool GrainVolumeT<ColorVoxel>::PreviewFootprint(const double*, std::vector<RowSpan>*) const;
