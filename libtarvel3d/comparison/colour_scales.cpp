/*
 * Keeps the named colour scales in the comparison record, each a map from position in [0, 1] to
 * colour, and paints the compared mesh's vertices by their distances. A scale must be created with
 * AddColorScale before AddColorStep can fill it. GenCompMeshDistanceColors sets the window to mean
 * ± k·deviation. ColourByDistance then maps each distance to a position in that window, and
 * LookupScaleColour interpolates the colour between the steps around that position.
 */
#include "comparison/colour_scales.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <utility>

#include "comparison/comparison_record.h"
#include "guarded_call.h"
#include "tarvel3d/mesh_api.h"

namespace ulvo {

namespace {

constexpr float kFirstPosition = 0.0f;
constexpr float kLastPosition = 1.0f;

// Truncates toward zero: c0 0, c1 255 and u 0.5 give 127.
unsigned char Channel(unsigned char c0, unsigned char c1, float u) {
  return static_cast<unsigned char>(static_cast<int>((static_cast<float>(c1) - c0) * u + c0));
}

}  // namespace

bool LookupScaleColour(const ColorScale& scale, float t, COLOR3UC& colour) {
  bool found = false;
  if (scale.empty()) return found;
  // Scans every consecutive pair without stopping, so a scale with a single step has no pair and
  // always returns false.
  for (auto low = scale.begin(), high = std::next(scale.begin()); high != scale.end(); ++low, ++high) {
    const float p0 = low->first, p1 = high->first;
    if (!(p0 <= t && t <= p1)) continue;
    // Map keys are distinct and ascending, so p1 - p0 is positive and u lies in [0, 1].
    const float u = (t - p0) / (p1 - p0);
    const COLOR3UC& c0 = low->second;
    const COLOR3UC& c1 = high->second;
    colour = COLOR3UC{Channel(c0.r, c1.r, u), Channel(c0.g, c1.g, u), Channel(c0.b, c1.b, u)};
    found = true;
  }
  return found;
}

void ColourByDistance(const ColorScale& scale, const float* distances, size_t count, float lo, float hi,
                      ColorRGB* colours) {
  if (scale.empty()) return;
  const COLOR3UC first = scale.begin()->second;
  const COLOR3UC last = scale.rbegin()->second;
  for (size_t i = 0; i < count; ++i) {
    // If hi equals lo, a distance above lo gives +inf and takes the last colour, while one equal
    // to lo gives NaN and takes the first colour.
    const float t = (distances[i] - lo) / (hi - lo);
    COLOR3UC colour;
    if (t >= 0 && t <= 1) {
      // When t falls in a gap between steps, the vertex keeps whatever colour it already had.
      if (!LookupScaleColour(scale, t, colour)) continue;
    } else if (t > 1) {
      colour = last;
    } else {
      colour = first;  // below the range, or NaN
    }
    SetColorRGBComp(colours, static_cast<int>(i), colour.r, colour.g, colour.b);
  }
}

bool MeshComparison::AddColorScale(std::string name) {
  return GuardedCall("MeshComparison::AddColorScale()", false, [&] {
    // A duplicate name returns false and leaves the existing scale and its steps unchanged.
    if (record_->colorScales.count(name)) return false;
    record_->colorScales.emplace(std::move(name), std::make_unique<ColorScale>());
    return true;
  });
}

bool MeshComparison::AddColorStep(std::string name, float position, unsigned char r, unsigned char g,
                                  unsigned char b) {
  // The negated test also rejects NaN positions.
  if (!(position >= kFirstPosition && position <= kLastPosition)) {
    std::cout << "ULVO_MeshComparison::AddColorStep() : "
              << "pos out of range(0.0, 1.0)!" << std::endl;
    return false;
  }
  auto scale = record_->colorScales.find(name);
  if (scale == record_->colorScales.end()) {
    std::cout << "ULVO_MeshComparison::AddColorStep() : " << name << " ColorScale is not exist!" << std::endl;
    return false;
  }
  return GuardedCall("MeshComparison::AddColorStep()", false, [&] {
    // emplace does not replace an existing position, so adding a step at a position already
    // present keeps the old colour but still returns true.
    scale->second->emplace(position, COLOR3UC{r, g, b});
    return true;
  });
}

// Destroys every scale, so pointers obtained earlier from GetColorScale become invalid.
void MeshComparison::ClearColorScale() { record_->colorScales.clear(); }

std::map<float, COLOR3UC>* MeshComparison::GetColorScale(std::string name) {
  auto scale = record_->colorScales.find(name);
  // The pointer is owned by the record and lives until that scale is cleared.
  return scale == record_->colorScales.end() ? nullptr : scale->second.get();
}

unsigned MeshComparison::GetColorScaleSize() { return static_cast<unsigned>(record_->colorScales.size()); }

bool MeshComparison::GenCompMeshDistanceColors(std::string name, float k) {
  if (!record_->HasMeshesAndClouds()) return false;
  if (record_->distancesFailed) {
    std::cout << "MeshComparison::genCompMeshDistanceColor() failure! The last distance computation failed."
              << std::endl;
    return false;
  }
  TriangleMesh* mesh = record_->comparedMesh.get();
  mesh->GenerateNormal();
  ColorRGB* colours = mesh->GetColorBuffer();
  if (!colours) {
    std::cout << "MeshComparison::genCompMeshDistanceColor() failure! No color buffer of compared mesh."
              << std::endl;
    return false;
  }
  double mean = 0, deviation = 0;
  DistanceMeanAndDeviation(*record_, mean, deviation);
  const float lo = static_cast<float>(mean - k * deviation);
  const float hi = static_cast<float>(mean + k * deviation);
  auto scale = record_->colorScales.find(name);
  if (scale == record_->colorScales.end()) {
    std::cout << "MeshComparison::genCompMeshDistanceColor()," << name << "color scale is not exist!"
              << std::endl;
    return false;
  }
  // The lent mesh may have lost vertices to an edit; colour only those that
  // have both a colour and a distance.
  int vertexCount = 0;
  mesh->GetVertexBuffer(&vertexCount);
  const CCCoreLib::ScalarField& field = *record_->comparedMesh->DistanceField();
  // With 1000 distances and 998 remaining vertices, only the first 998 vertices are coloured.
  const size_t count = std::min(field.size(), static_cast<size_t>(std::max(vertexCount, 0)));
  ColourByDistance(*scale->second, field.data(), count, lo, hi, colours);
  return true;
}

}  // namespace ulvo
