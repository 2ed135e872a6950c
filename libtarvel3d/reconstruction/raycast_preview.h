#pragma once

// Per-ray kernels of the orthographic preview: one parallel ray per pixel
// along the camera's viewing axis, marched through the observed band of the
// TSDF, refined to the zero crossing and shaded from the TSDF gradient. The
// loops over a band of rows live in GrainVolumeT::RayCastRows; the threads in
// the fusion engine.

#include <cmath>
#include <cstdint>

#include "reconstruction/grain_volume.h"
#include "reconstruction/voxel_math.h"

constexpr uint8_t kBackgroundShade = 30;  // rays that met observed voxels but no surface

// Per-call constants of one ray-cast, in voxel units.
struct RayCastConstants {
  float toVoxel[12];  // world-to-voxel rows of the pose
  float D[3];         // viewing axis in the world (third column of R)
  bool entryAxis[3];  // |D.a| > 1e-5: the ray can enter through this axis' faces
  // The box sides ahead of a marching ray as one test per axis,
  // aheadSign.a * p.a <= aheadBound.a: -p.a <= -lo.a where D.a < 0 (the ray
  // can leave only through lo.a), else p.a <= the float below hi.a, which is
  // p.a < hi.a.
  float aheadSign[3], aheadBound[3];
  float step;          // march step: one voxel less than the observed band
  int reach;           // refinement reach K, voxels
  float lo[3], hi[3];  // ray box: data limits plus one step, inside the volume
  float scale;         // mm per pixel
  int centreX, centreY;
};

// A ray either never meets an observed voxel (the pixel stays untouched),
// meets observed voxels but no surface (background), or finds the crossing;
// a crossing whose +1 neighbours are not all observed, or whose gradient
// vanishes, is shaded as background but still has its depth.
enum class RayOutcome { Untouched, Background, Hit, HitUnshaded };

struct RayResult {
  RayOutcome outcome;
  float depth;  // ray parameter of the hit
  uint8_t shade;
  uint8_t bgr[3];
};

// Every comparison is made (no short cut): branch-free on the march path.
inline bool InsideRayBox(const RayCastConstants& k, const float p[3]) {
  return (k.lo[0] <= p[0]) & (p[0] < k.hi[0]) & (k.lo[1] <= p[1]) & (p[1] < k.hi[1]) & (k.lo[2] <= p[2]) &
         (p[2] < k.hi[2]);
}

// The box test for a marching ray that was inside the box at its previous
// step. A float coordinate only moves in the direction of D.a as the same
// step is added, so the box sides behind the ray stay passed and only the
// sides ahead are compared: the result equals InsideRayBox.
inline bool StillInsideRayBox(const RayCastConstants& k, const float p[3]) {
  return (k.aheadSign[0] * p[0] <= k.aheadBound[0]) & (k.aheadSign[1] * p[1] <= k.aheadBound[1]) &
         (k.aheadSign[2] * p[2] <= k.aheadBound[2]);
}

inline void PointOnRay(const RayCastConstants& k, const float O[3], float t, float p[3]) {
  p[0] = O[0] + t * k.D[0];
  p[1] = O[1] + t * k.D[1];
  p[2] = O[2] + t * k.D[2];
}

// Origin of the ray through pixel (u, v) on the camera plane, in voxels.
inline void RayOrigin(const RayCastConstants& k, int u, int v, float O[3]) {
  const float camera[3] = {static_cast<float>(k.centreX - u) * k.scale,
                           static_cast<float>(k.centreY - v) * k.scale, 0.0f};
  ApplyRows(k.toVoxel, camera, O);
}

// The entry candidate through the faces of axis a: lowers *best when the ray
// meets that face inside the box's extent on the other two axes.
template <int a>
inline void EntryThroughAxis(const RayCastConstants& k, const float O[3], float* best) {
  constexpr int b = (a + 1) % 3, c = (a + 2) % 3;
  if (!k.entryAxis[a]) return;
  const float face = k.D[a] > 0 ? k.lo[a] : k.hi[a];
  const float t = (face - O[a]) / k.D[a];
  const float pb = O[b] + t * k.D[b], pc = O[c] + t * k.D[c];
  if ((k.lo[b] <= pb) & (pb < k.hi[b]) & (k.lo[c] <= pc) & (pc < k.hi[c]) & (t < *best)) *best = t;
}

// Ray parameter where the ray enters the box; false when it never does.
inline bool RayEntry(const RayCastConstants& k, const float O[3], float* tEntry) {
  float best = FLT_MAX;
  EntryThroughAxis<0>(k, O, &best);
  EntryThroughAxis<1>(k, O, &best);
  EntryThroughAxis<2>(k, O, &best);
  *tEntry = best;
  return best != FLT_MAX;
}

// Voxel under a point already known to be inside the ray box (so inside the
// volume and non-negative).
inline void VoxelUnder(const float p[3], int h[3]) {
  h[0] = static_cast<int>(p[0]);
  h[1] = static_cast<int>(p[1]);
  h[2] = static_cast<int>(p[2]);
}

// From t0, whose voxel is observed, looks up to reach voxels forward and
// backward (forward first at each distance) for an observed voxel of the
// other sign; writes its voxel and parameter.
template <typename Voxel>
inline bool RefineCrossing(const GrainVolumeT<Voxel>& vol, const RayCastConstants& k, const float O[3],
                           float t0, bool startNegative, int h[3], float* tHit) {
  GrainReader<Voxel> reader(vol);
  for (int step = 1; step <= k.reach; ++step) {
    for (int side = 0; side < 2; ++side) {
      const float t = side == 0 ? t0 + static_cast<float>(step) : t0 - static_cast<float>(step);
      float p[3];
      PointOnRay(k, O, t, p);
      if (!InsideRayBox(k, p)) continue;
      VoxelUnder(p, h);
      const Voxel& voxel = reader.At(h[0], h[1], h[2]);
      if (voxel.weight != 0 && (voxel.tsdf < 0) != startNegative) {
        *tHit = t;
        return true;
      }
    }
  }
  return false;
}

// Shade and colour of a hit at voxel h; background (and false) when a +1
// neighbour is unobserved or the gradient vanishes.
template <typename Voxel>
inline bool ShadeHit(const GrainVolumeT<Voxel>& vol, const RayCastConstants& k, const int h[3],
                     RayResult* r) {
  const Voxel* around[4];
  vol.WithPlusNeighbours(h[0], h[1], h[2], around);
  const Voxel& c = *around[0];
  r->shade = kBackgroundShade;
  r->bgr[0] = r->bgr[1] = r->bgr[2] = 0;
  float n[3];
  if (!PlusNeighbourNormal(around, n)) return false;
  const float s = Dot3(n, k.D);
  // A pose that is not a rotation could make s arbitrary; keep the integer
  // conversions below defined.
  if (!(std::fabs(s) <= 2.0f)) return false;
  if (s >= 0.0f) {  // surface seen from behind
    r->shade = static_cast<uint8_t>(30 - static_cast<int>(s * 30.0f * s));
    r->bgr[0] = static_cast<uint8_t>(static_cast<int>(s * 60.0f * s));
  } else {
    r->shade = static_cast<uint8_t>(static_cast<int>(s * 225.0f * s) + 30);
    if constexpr (VoxelTraits<Voxel>::kColor) {
      r->bgr[0] = c.color[2];
      r->bgr[1] = c.color[1];
      r->bgr[2] = c.color[0];
    }
  }
  return true;
}

// Refines from t0 (whose voxel must be observed) and shades the hit.
template <typename Voxel>
inline RayResult FinishRay(const GrainVolumeT<Voxel>& vol, const RayCastConstants& k, const float O[3],
                           float t0, bool startNegative) {
  RayResult r{RayOutcome::Background, 0.0f, kBackgroundShade, {0, 0, 0}};
  int h[3];
  float tHit;
  if (!RefineCrossing(vol, k, O, t0, startNegative, h, &tHit)) return r;
  r.depth = tHit;
  r.outcome = ShadeHit(vol, k, h, &r) ? RayOutcome::Hit : RayOutcome::HitUnshaded;
  return r;
}

// The full trace of the ray through pixel (u, v): entry, march to the first
// observed voxel, refinement and shading.
template <typename Voxel>
inline RayResult TraceRay(const GrainVolumeT<Voxel>& vol, const RayCastConstants& k, int u, int v) {
  RayResult r{RayOutcome::Untouched, 0.0f, 0, {0, 0, 0}};
  float O[3], tEntry;
  RayOrigin(k, u, v, O);
  if (!RayEntry(k, O, &tEntry)) return r;
  float P[3];
  PointOnRay(k, O, tEntry > 0.0f ? tEntry : 0.0f, P);
  // Several march steps fall into one grain: its grid cell is read once.
  GrainReader<Voxel> reader(vol);
  const float advance[3] = {k.step * k.D[0], k.step * k.D[1], k.step * k.D[2]};
  for (bool firstStep = true;; firstStep = false) {
    P[0] = P[0] + advance[0];
    P[1] = P[1] + advance[1];
    P[2] = P[2] + advance[2];
    if (!(firstStep ? InsideRayBox(k, P) : StillInsideRayBox(k, P))) return r;
    int h[3];
    VoxelUnder(P, h);
    const Voxel& voxel = reader.At(h[0], h[1], h[2]);
    if (voxel.weight == 0) continue;
    const float delta[3] = {P[0] - O[0], P[1] - O[1], P[2] - O[2]};
    return FinishRay(vol, k, O, Dot3(delta, k.D), voxel.tsdf < 0);
  }
}

// Second pass of the coarse trace: refines pixel (u, v) from a depth its
// sampled neighbour found.
template <typename Voxel>
inline RayResult RefineFromDepth(const GrainVolumeT<Voxel>& vol, const RayCastConstants& k, int u, int v,
                                 float depth) {
  float O[3], P[3];
  RayOrigin(k, u, v, O);
  PointOnRay(k, O, depth, P);
  RayResult background{RayOutcome::Background, 0.0f, kBackgroundShade, {0, 0, 0}};
  if (!InsideRayBox(k, P)) return background;
  int h[3];
  VoxelUnder(P, h);
  const Voxel& voxel = vol.VoxelAt(h[0], h[1], h[2]);
  if (voxel.weight == 0) return background;
  return FinishRay(vol, k, O, depth, voxel.tsdf < 0);
}
