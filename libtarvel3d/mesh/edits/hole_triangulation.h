#pragma once

// Triangulation of one hole loop by recursive splitting. Internal to the
// library.
#include <cstdint>

#include "tarvel3d/triangle_mesh.h"

// Number of ranked split candidates FillHoleLoop asks for.
constexpr int kSplitCandidateCapacity = 100;

// Triangulates one loop of m vertices by recursive splitting along ranked
// diagonals, inserting vertices on long diagonals when subdivide is set.
// Returns the number of triangles appended; 0 when the hole was given up
// (then no triangle and no vertex of it stays in the mesh), also when every
// triangle of its patch would repeat the corners of a triangle the mesh has.
int FillHoleLoop(TriangleMesh* mesh, const int* loop, int m, bool subdivide);

// What one triangulated hole left in the mesh.
struct HoleTriangulation {
  int triangles = 0;       // triangles appended (0: the hole was given up)
  int firstNewVertex = 0;  // vertices from here on were inserted for it
  int newVertices = 0;
  // Memory ran short: the hole was given up for that alone, and a fill
  // that went on would leave it open without a word.
  bool outOfMemory = false;
};

// Bounds past which a hole is given up, so that filling ends on degenerate
// and self-intersecting loops.
struct HoleFillLimits {
  int64_t newPoints;    // vertices inserted for the hole
  int splitDepth;       // nesting of splits
  int64_t rankedPairs;  // vertex pairs ranked over all splits (the work)
};

// The limits for a loop of m vertices: far above what honest holes need.
HoleFillLimits DefaultHoleFillLimits(int m);

// FillHoleLoop without the normal regeneration, so the caller can update only
// what the hole touched.
HoleTriangulation TriangulateHoleLoop(TriangleMesh* mesh, const int* loop, int m, bool subdivide,
                                      const HoleFillLimits& limits);
