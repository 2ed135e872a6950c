#pragma once

#include <GL/gl.h>

#include <atomic>
#include <string>
#include <vector>

#include "tarvel3d/mesh_comparison.h"

// The application's one mesh comparison and what the edit page shows of it.
// Main thread only, except comparisonPhase, which the frame's drawing reads.

// Alive for the whole run; its compared and reference meshes are lent to
// slots 0 and 1 and are never released through the slots.
extern ulvo::MeshComparison comparison;

// 0 not both meshes loaded; 1 both loaded (or anchors cleared); 3 picking
// anchor points; 4 point pairs matched; 5 registered; 6 distances computed.
extern std::atomic<int> comparisonPhase;

// Colour scales by name ("Default", "Small", "Medium", "Large") and the one
// in use, kept across computations.
extern const std::vector<std::string> scaleNames;
extern unsigned int scaleIndex;

// The colour bar of the scale in use (BGRA, empty until a distance colouring)
// and its texture.
extern std::vector<unsigned char> colorbarPixels;
extern int colorbarWidth;
extern int colorbarHeight;
extern GLuint colorbarTexture;

// The five value labels beside the colour bar; labelCount is 0 until the
// first colouring.
constexpr int kColorbarLabelCount = 5;
extern int labelCount;
extern ulvo::SIZE labelSizes[kColorbarLabelCount];
extern std::vector<std::vector<unsigned char>> labelImages;
extern GLuint labelTextures[kColorbarLabelCount];

// Last file name of the histogram export.
extern std::string csvPath;
