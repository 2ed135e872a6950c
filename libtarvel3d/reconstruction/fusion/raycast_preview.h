#pragma once

// Per-ray kernels of the orthographic preview: one parallel ray per pixel
// along the camera's viewing axis, marched through the observed band of the
// TSDF, refined to the zero crossing and shaded from the TSDF gradient. The
// loops over a band of rows live in GrainVolumeT::RayCastRows; the threads in
// the fusion engine.

#include <emmintrin.h>  // SSE2, part of every x86-64 target

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "reconstruction/fusion/grain_volume.h"
#include "reconstruction/fusion/voxel_math.h"

constexpr uint8_t kBackgroundShade = 30;  // rays that met observed voxels but no surface

// Per-call constants of one ray-cast, in voxel units.
struct RayCastConstants {
  float toVoxel[12];   // world-to-voxel rows of the pose
  float D[3];          // viewing axis in the world (third column of R)
  float advance[3];    // step * D: what one march step adds to each coordinate
  bool entryAxis[3];   // |D.a| > 1e-5: the ray can enter through this axis' faces
  float step;          // march step: one voxel less than the observed band
  int reach;           // refinement reach K, voxels
  float lo[3], hi[3];  // ray box: data limits plus one step, inside the volume
  float scale;         // mm per pixel
  int centreX, centreY;
  // The same in SSE lanes x, y, z (see Lanes), filled by FillLanes: the
  // world-to-voxel columns, D, the advance, and the box with lane 3 bounds
  // that let its 0 pass; the lanes where D < 0 and the sign bit on them; per
  // axis the face the ray enters by (lo where D > 0, else hi) and the
  // divisor of the entry (D, or 1 where the ray cannot enter).
  __m128 column[4], D4, advance4, boxLo4, boxHi4;
  __m128 descending4, descendingSign4;
  __m128 entryFace4, entryDivisor4;
};

// A ray either never meets an observed voxel (the pixel stays untouched),
// meets observed voxels but no surface (background), or finds the crossing;
// a crossing whose +1 neighbours are not all observed, or whose gradient
// vanishes, is shaded as background but still has its depth.
enum class RayOutcome { Untouched, Background, Hit, HitUnshaded };

struct RayResult {
  float depth;  // ray parameter of the hit
  uint8_t shade;
  uint8_t bgr[3];
};

// Origin of the ray through pixel (u, v) on the camera plane, in voxels:
// the world-to-voxel rows applied to (x, y, 0), each lane summed in the
// rows' order.
inline __m128 RayOrigin(const RayCastConstants& k, int u, int v) {
  const __m128 x = _mm_set1_ps(static_cast<float>(k.centreX - u) * k.scale);
  const __m128 y = _mm_set1_ps(static_cast<float>(k.centreY - v) * k.scale);
  const __m128 sum = _mm_add_ps(_mm_mul_ps(k.column[0], x), _mm_mul_ps(k.column[1], y));
  return _mm_add_ps(_mm_add_ps(sum, _mm_mul_ps(k.column[2], _mm_setzero_ps())), k.column[3]);
}

// Ray parameter where the ray from O enters the box; false when it never
// does. Through each axis a with |D.a| > 1e-5 the ray meets the face it
// enters by at t = (face - O.a) / D.a; that t counts when the point there
// lies inside the box on the other two axes, and the smallest such t wins.
inline bool RayEntry(const RayCastConstants& k, __m128 O, float* tEntry) {
  alignas(16) float t[4];
  _mm_store_ps(t, _mm_div_ps(_mm_sub_ps(k.entryFace4, O), k.entryDivisor4));
  float best = FLT_MAX;
  for (int a = 0; a < 3; ++a) {
    if (!k.entryAxis[a]) continue;
    const __m128 p = _mm_add_ps(O, _mm_mul_ps(_mm_set1_ps(t[a]), k.D4));
    const int inside = _mm_movemask_ps(_mm_and_ps(_mm_cmple_ps(k.boxLo4, p), _mm_cmplt_ps(p, k.boxHi4)));
    if (((inside | (1 << a)) == 0xF) & (t[a] < best)) best = t[a];
  }
  *tEntry = best;
  return best != FLT_MAX;
}

// A point of voxel space in the lanes x, y, z of an SSE register; lane 3
// holds 0 (points formed from such lanes keep it). Lane-wise additions and
// products round exactly as the scalar ones, so the ray's float sequence
// does not change.
inline __m128 Lanes(const float p[3]) { return _mm_setr_ps(p[0], p[1], p[2], 0.0f); }

// Fills the lane forms of the constants from the scalar ones.
inline void FillLanes(RayCastConstants* k) {
  for (int i = 0; i < 4; ++i)
    k->column[i] = _mm_setr_ps(k->toVoxel[i], k->toVoxel[4 + i], k->toVoxel[8 + i], 0.0f);
  k->D4 = Lanes(k->D);
  k->advance4 = Lanes(k->advance);
  k->boxLo4 = _mm_setr_ps(k->lo[0], k->lo[1], k->lo[2], -1.0f);
  k->boxHi4 = _mm_setr_ps(k->hi[0], k->hi[1], k->hi[2], 1.0f);
  k->descending4 = _mm_cmplt_ps(k->D4, _mm_setzero_ps());
  k->descendingSign4 = _mm_and_ps(k->descending4, _mm_set1_ps(-0.0f));
  alignas(16) float face[4] = {0.0f, 0.0f, 0.0f, 0.0f}, divisor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  for (int a = 0; a < 3; ++a) {
    face[a] = k->D[a] > 0 ? k->lo[a] : k->hi[a];
    if (k->entryAxis[a]) divisor[a] = k->D[a];
  }
  k->entryFace4 = _mm_load_ps(face);
  k->entryDivisor4 = _mm_load_ps(divisor);
}

// O + t D, lane by lane.
inline __m128 PointOnRay(const RayCastConstants& k, __m128 O, float t) {
  return _mm_add_ps(O, _mm_mul_ps(_mm_set1_ps(t), k.D4));
}

inline float Lane(__m128 p, int a) {
  alignas(16) float out[4];
  _mm_store_ps(out, p);
  return out[a];
}

// Whether lo <= p < hi on the lanes x, y, z; lane 3 of lo and hi is set so
// that the 0 of p passes.
inline bool Within(__m128 p, __m128 lo, __m128 hi) {
  return _mm_movemask_ps(_mm_and_ps(_mm_cmple_ps(lo, p), _mm_cmplt_ps(p, hi))) == 0xF;
}

// Byte offset inside its grain, bytes * ((x & 31) + 32 (y & 31) + 1024 (z &
// 31)), of the voxel under a point with non-negative coordinates, for voxels
// of the given size in bytes.
template <int bytes>
inline int GrainByteOffsetOf(__m128 p) {
  const __m128i local = _mm_and_si128(_mm_cvttps_epi32(p), _mm_set1_epi32(kGrainEdge - 1));
  // The local coordinates and the weights fit 16 bits: packed as (x, y, z,
  // 0), one multiply-add gives x w0 + y w1 and z w2.
  const __m128i packed = _mm_packs_epi32(local, local);
  const __m128i w = _mm_madd_epi16(
      packed, _mm_setr_epi16(bytes, bytes * kGrainEdge, bytes * kGrainEdge * kGrainEdge, 0, 0, 0, 0, 0));
  return _mm_cvtsi128_si32(_mm_add_epi32(w, _mm_shuffle_epi32(w, _MM_SHUFFLE(3, 2, 1, 1))));
}

// Reads the voxels under points of one ray. It keeps the grain cell of the
// last point entered as a float region, the cell clipped to the ray box: a
// point inside the region needs neither cell arithmetic nor a grid look-up,
// and in a cell without a grain no voxel read at all. Inside the box every
// coordinate is non-negative, so truncation toward zero is flooring and the
// region test gives exactly the cell of the truncated point.
template <typename Voxel>
class RayVoxelCursor {
 public:
  RayVoxelCursor(const GrainVolumeT<Voxel>& vol, const RayCastConstants& k)
      : vol_(&vol),
        k_(&k),
        regionLo_(_mm_set1_ps(HUGE_VALF)),
        regionHi_(_mm_set1_ps(-HUGE_VALF)),
        aheadBound_(_mm_set1_ps(-HUGE_VALF)) {}

  bool InBox(__m128 p) const { return Within(p, k_->boxLo4, k_->boxHi4); }
  bool InRegion(__m128 p) const { return Within(p, regionLo_, regionHi_); }
  // InRegion for a march point whose predecessor was in the region: adding
  // the same step moves each coordinate only in the direction of D (float
  // rounding is monotonic), so the sides behind stay passed and only the
  // sides ahead are compared: p.a < hi.a, or p.a >= lo.a where D.a < 0, as
  // one test of p with those signs flipped against aheadBound_.
  bool StillInRegion(__m128 p) const {
    return _mm_movemask_ps(_mm_cmple_ps(_mm_xor_ps(p, k_->descendingSign4), aheadBound_)) == 0xF;
  }

  // Makes the region the cell of p, which must lie inside the box.
  void Enter(__m128 p) {
    const __m128i voxel = _mm_cvttps_epi32(p);
    alignas(16) int v[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(v), voxel);
    const int slot = vol_->SlotOf(vol_->CellIndex(v[0], v[1], v[2]));
    empty_ = slot == 0;
    slotStart_ = reinterpret_cast<const char*>(&vol_->VoxelIn(slot, 0));
    const __m128 cellLo = _mm_cvtepi32_ps(_mm_slli_epi32(_mm_srai_epi32(voxel, kGrainShift), kGrainShift));
    const __m128 cellHi = _mm_add_ps(cellLo, _mm_set1_ps(static_cast<float>(kGrainEdge)));
    regionLo_ = _mm_max_ps(cellLo, k_->boxLo4);
    regionHi_ = _mm_min_ps(cellHi, k_->boxHi4);
    // p < hi is p <= the float below hi (hi > 0 here, lane 3 included).
    const __m128 belowHi = _mm_castsi128_ps(_mm_sub_epi32(_mm_castps_si128(regionHi_), _mm_set1_epi32(1)));
    aheadBound_ = _mm_or_ps(_mm_and_ps(k_->descending4, _mm_xor_ps(regionLo_, k_->descendingSign4)),
                            _mm_andnot_ps(k_->descending4, belowHi));
  }

  // Whether the region's cell has no grain: every voxel in it is unobserved.
  bool Empty() const { return empty_; }

  // The voxel under p, which must lie in the region; in a cell without a
  // grain this is a voxel of slot 0, which is never observed.
  const Voxel& At(__m128 p) const {
    return *reinterpret_cast<const Voxel*>(slotStart_ + GrainByteOffsetOf<sizeof(Voxel)>(p));
  }

  // The voxel under p, anywhere: outside the box an unobserved voxel of slot
  // 0, and in a cell without a grain its voxel of slot 0, also unobserved.
  const Voxel& Sample(__m128 p) {
    if (!InRegion(p)) {
      if (!InBox(p)) return vol_->voxels[0];
      Enter(p);
    }
    return At(p);
  }

 private:
  // Copied for every ray and refinement: only the region state is kept
  // here, the constants are read through k_.
  const GrainVolumeT<Voxel>* vol_;
  const RayCastConstants* k_;
  __m128 regionLo_, regionHi_;       // [lo, hi) per axis; empty until the first Enter
  __m128 aheadBound_;                // -lo or the float below hi: see StillInRegion
  const char* slotStart_ = nullptr;  // the slot's first voxel
  bool empty_ = true;
};

// Whether a voxel is an observed one of the other sign than the start.
template <typename Voxel>
inline bool IsCrossing(const Voxel& voxel, bool startNegative) {
  return (voxel.weight != 0) & ((voxel.tsdf < 0) != startNegative);
}

// From t0, whose voxel must be observed, looks up to reach voxels forward and
// backward (forward first at each distance) for an observed voxel of the
// other sign; writes its voxel and parameter. The forward and the backward
// look-ups keep a cursor each (starting from the march's), so a crossing
// near a cell side does not make them re-enter cells in turn.
template <typename Voxel>
inline bool RefineCrossing(const RayVoxelCursor<Voxel>& start, const RayCastConstants& k, __m128 O, float t0,
                           bool startNegative, int h[3], float* tHit) {
  RayVoxelCursor<Voxel> forward = start, backward = start;
  // Counts 1, 2, ... exactly (the reach is far below 2^24).
  float distance = 0.0f;
  for (int step = 1; step <= k.reach; ++step) {
    distance += 1.0f;
    float t = t0 + distance;
    __m128 p = PointOnRay(k, O, t);
    if (!IsCrossing(forward.Sample(p), startNegative)) {
      t = t0 - distance;
      p = PointOnRay(k, O, t);
      if (!IsCrossing(backward.Sample(p), startNegative)) continue;
    }
    alignas(16) int v[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(v), _mm_cvttps_epi32(p));
    h[0] = v[0], h[1] = v[1], h[2] = v[2];
    *tHit = t;
    return true;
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

// The shading of the last hit voxel of a band. A hit's shade and colour
// depend only on its voxel (the volume and the ray direction are fixed for
// the call), and a voxel is often wider than a pixel, so neighbouring pixels
// mostly hit the voxel the previous one hit and reuse its shading.
struct ShadeMemo {
  int h[3] = {-1, -1, -1};  // no voxel yet: voxel coordinates are never negative
  bool shaded = false;      // what ShadeHit returned
  uint8_t shade = 0;
  uint8_t bgr[3] = {0, 0, 0};
};

// ShadeHit through the memo.
template <typename Voxel>
inline bool ShadeHitOnce(const GrainVolumeT<Voxel>& vol, const RayCastConstants& k, const int h[3],
                         ShadeMemo* memo, RayResult* r) {
  if (h[0] != memo->h[0] || h[1] != memo->h[1] || h[2] != memo->h[2]) {
    RayResult shading;
    memo->shaded = ShadeHit(vol, k, h, &shading);
    memo->h[0] = h[0], memo->h[1] = h[1], memo->h[2] = h[2];
    memo->shade = shading.shade;
    std::memcpy(memo->bgr, shading.bgr, sizeof memo->bgr);
  }
  r->shade = memo->shade;
  std::memcpy(r->bgr, memo->bgr, sizeof r->bgr);
  return memo->shaded;
}

// Background: shade 30, colour (0, 0, 0).
inline RayOutcome Background(RayResult* r) {
  r->shade = kBackgroundShade;
  r->bgr[0] = r->bgr[1] = r->bgr[2] = 0;
  return RayOutcome::Background;
}

// Refines from t0 (whose voxel must be observed) and shades the hit.
template <typename Voxel>
inline RayOutcome FinishRay(const RayVoxelCursor<Voxel>& cursor, const GrainVolumeT<Voxel>& vol,
                            const RayCastConstants& k, __m128 O, float t0, bool startNegative,
                            ShadeMemo* memo, RayResult* r) {
  int h[3];
  if (!RefineCrossing(cursor, k, O, t0, startNegative, h, &r->depth)) return Background(r);
  return ShadeHitOnce(vol, k, h, memo, r) ? RayOutcome::Hit : RayOutcome::HitUnshaded;
}

// The full trace of the ray through pixel (u, v): entry, march to the first
// observed voxel, refinement and shading. *r is written unless the pixel
// stays untouched. *first holds the region where the previous ray of the
// row began its march; the next ray usually begins in the same one. *memo
// holds the band's last shaded hit.
template <typename Voxel>
inline RayOutcome TraceRay(const GrainVolumeT<Voxel>& vol, const RayCastConstants& k, int u, int v,
                           RayVoxelCursor<Voxel>* first, ShadeMemo* memo, RayResult* r) {
  const __m128 O = RayOrigin(k, u, v);
  float tEntry;
  if (!RayEntry(k, O, &tEntry)) return RayOutcome::Untouched;
  __m128 P = _mm_add_ps(PointOnRay(k, O, tEntry > 0.0f ? tEntry : 0.0f), k.advance4);
  if (!first->InRegion(P)) {
    if (!first->InBox(P)) return RayOutcome::Untouched;
    first->Enter(P);
  }
  RayVoxelCursor<Voxel> cursor = *first;
  for (;;) {
    if (!cursor.Empty()) {
      const Voxel& voxel = cursor.At(P);
      if (voxel.weight != 0) {
        // t0 = (P - O) . D, summed in the order x, y, z.
        const __m128 terms = _mm_mul_ps(_mm_sub_ps(P, O), k.D4);
        const float t0 = Lane(terms, 0) + Lane(terms, 1) + Lane(terms, 2);
        return FinishRay(cursor, vol, k, O, t0, voxel.tsdf < 0, memo, r);
      }
    }
    P = _mm_add_ps(P, k.advance4);
    if (!cursor.StillInRegion(P)) {
      if (!cursor.InBox(P)) return RayOutcome::Untouched;
      cursor.Enter(P);
    }
  }
}

// Second pass of the coarse trace: refines pixel (u, v) from a depth its
// sampled neighbour found; never untouched. *near holds the region of the
// previous pixel's start, where this one usually starts too; *memo the
// band's last shaded hit.
template <typename Voxel>
inline RayOutcome RefineFromDepth(const GrainVolumeT<Voxel>& vol, const RayCastConstants& k, int u, int v,
                                  float depth, RayVoxelCursor<Voxel>* near, ShadeMemo* memo, RayResult* r) {
  const __m128 O = RayOrigin(k, u, v);
  const __m128 p = PointOnRay(k, O, depth);
  if (!near->InBox(p)) return Background(r);
  const Voxel& voxel = near->Sample(p);
  if (voxel.weight == 0) return Background(r);
  return FinishRay(*near, vol, k, O, depth, voxel.tsdf < 0, memo, r);
}
