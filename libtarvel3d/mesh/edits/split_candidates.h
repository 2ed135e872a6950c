#pragma once

// Ranking of the diagonals along which hole filling splits a loop. Internal
// to the library.
#include <vector>

#include "tarvel3d/triangle_mesh.h"
#include "tarvel3d/types.h"

// Ranks up to capacity vertex pairs (i < j, not adjacent along the loop) by
// how much shorter the diagonal is than the shorter way along the loop.
// firsts/seconds receive i/j in rank order and perimeter the loop's length.
// Returns the number of leading candidates whose score exceeds 1.01 (at
// least 1), 0 when no pair exists, -1 when scratch memory runs out.
int FindSplitCandidates(const Point3f* points, const int* loop, int m, int* firsts, int* seconds,
                        int capacity, float* perimeter);

// False when the patch of either side of the diagonal loop[i]-loop[j] would
// face against the mesh's vertex normals on average; true without normals.
bool TestSplitNormals(TriangleMesh* mesh, const int* loop, int m, int i, int j);

// Reusable scratch of RankSplitCandidates.
struct SplitRankingScratch {
  std::vector<Point3f> points;
  std::vector<double> cumulative;
  std::vector<double> scores;
  std::vector<int> firsts;
  std::vector<int> seconds;
};

// FindSplitCandidates on caller-kept scratch; throws std::bad_alloc when the
// scratch cannot grow.
int RankSplitCandidates(const Point3f* points, const int* loop, int m, int* firsts, int* seconds,
                        int capacity, float* perimeter, SplitRankingScratch* scratch);
