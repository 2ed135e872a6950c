#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tarvel3d/mesh_comparison.h"
#include "tarvel3d/types.h"

namespace ulvo {

// The colour of position t on the scale: over every pair of consecutive steps
// (p0, c0), (p1, c1) with p0 <= t <= p1, each channel (int)((c1 - c0) * u +
// c0) with u = (t - p0) / (p1 - p0) in float; on an interior step the later
// pair wins (both give the step's colour). False when no pair holds t.
bool LookupScaleColour(const ColorScale& scale, float t, COLOR3UC& colour);

// Colours vertex i by t = (distance_i - lo) / (hi - lo): inside [0, 1] by
// LookupScaleColour (the colour stays when no pair holds t), below 0 or NaN
// the first step, above 1 the last step.
void ColourByDistance(const ColorScale& scale, const float* distances, size_t count, float lo, float hi,
                      ColorRGB* colours);

// A 1 x rows BGRA image (row 0 the low end): row i takes the colour of
// i / rows, or the row before's when no pair holds it; every step's row
// (int)(rows * position), clamped to [0, rows - 1], is black.
std::vector<unsigned char> ColourBarPixels(const ColorScale& scale, int rows);

}  // namespace ulvo
