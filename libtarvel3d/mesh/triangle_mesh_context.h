#pragma once

#include <cstdint>

#include "tarvel3d/types.h"

// Ring buffer of triangle indices for the breadth-first walk. head == tail
// means empty; failed is set when a growth of items failed.
struct TriangleQueue {
  int32_t* items;
  int32_t capacity;
  int32_t head;
  int32_t tail;
  int32_t failed;
};

// The private record behind TriangleMesh. Every per-vertex array that exists
// has vertexCapacity entries; the context owns every array.
struct TriangleMeshContext {
  int32_t vertexCount;
  int32_t triangleCount;
  Point3f* vertices;
  int32_t vertexCapacity;
  Point3f* normals;
  Point2f* texcoords;
  ColorRGB* colors;
  uint8_t* boundaryLabels;
  Index3i* triangles;
  int32_t triangleCapacity;
  // Blocks of 7 ints (six triangle slots and a link) per vertex, overflow
  // blocks after the home blocks; vertexTrianglesUsed == 0 means stale.
  int32_t* vertexTriangles;
  int32_t vertexTrianglesSize;
  int32_t vertexTrianglesUsed;
  // Visit stamps; markStamp == -1 means the next request clears the marks.
  int16_t* marks;
  int32_t markCount;
  int16_t markStamp;
  int32_t* resultBuffer;
  int32_t resultCapacity;
  int32_t* innerBuffer;
  int32_t innerCapacity;
  TriangleQueue* searchQueue;
  uint8_t* visitedBits;
  int32_t visitedBytes;
  bool innerQuery;
};

// Makes target an independent deep copy of source (target's arrays are
// released first); true.
bool CopyMeshContext(TriangleMeshContext* target, const TriangleMeshContext* source);

// Releases everything the context owns and zeroes it.
void ClearMeshContext(TriangleMeshContext* context);
