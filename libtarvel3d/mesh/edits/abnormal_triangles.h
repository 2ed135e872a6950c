#pragma once

// Finding triangles that break the surface. Internal to the library (the
// scan's finishing step and hole filling use it).
#include "tarvel3d/triangle_mesh.h"

// Test bits of FindAbnormalTriangles, run in this order.
enum AbnormalTriangleTest : unsigned {
  kNonManifoldEdgeTest = 1,  // an edge shared by three or more triangles
  kDegenerateTest = 2,       // repeated corner, or a cross product exactly zero
  kDuplicateTest = 4,        // another triangle over the same three corners
  kOrientationTest = 8,      // a neighbour runs a shared edge the same way
  kAllAbnormalTests = 15,
};

// Writes the indices of the triangles flagged by the enabled tests to out in
// ascending order (each once, by the first test that flags it) and returns
// how many (-1 when a neighbour query found no memory); out must hold one
// entry per triangle. Only the triangles from
// firstTriangle on are tested (their neighbours may be any).
int FindAbnormalTriangles(TriangleMesh* mesh, unsigned tests, int* out, int firstTriangle = 0);

// Runs all tests and sets marks[t] = 1 for every flagged triangle, leaving
// the other entries untouched; returns the count, or -1 (with a log line)
// when its index list cannot be allocated.
int MarkAbnormalTriangles(TriangleMesh* mesh, unsigned char* marks);

// Deletes the abnormal triangles from firstTriangle on (those a caller has
// just added: the triangles before it stay, flagged or not) and removes the
// vertices no triangle uses any more; returns the number deleted, or -1 when
// memory ran short: the triangles before firstTriangle are then where they
// were, and no vertex is removed.
int DeleteAbnormalTriangles(TriangleMesh* mesh, int firstTriangle);
