#pragma once

#include "tarvel3d/export.h"
#include "tarvel3d/types.h"

// The indexed triangle mesh passed around the whole system. The object is a
// handle holding exactly one pointer to its private record; it is used by one
// thread at a time. Arrays handed out belong to the mesh.
class TARVEL3D_API TriangleMesh {
 public:
  // A new, empty mesh with result buffers of 1000 ints each.
  TriangleMesh();
  ~TriangleMesh();
  TriangleMesh(const TriangleMesh&) = delete;
  TriangleMesh& operator=(const TriangleMesh&) = delete;

  // Appends n vertices (or triangles), growing capacities by doubling or to
  // the needed size; returns the index of the first appended element.
  int AddPoints(Point3f* points, int n);
  int AddTriangles(Index3i* tris, int n);

  // The mesh's arrays; count (when not null) receives the element count.
  Point3f* GetVertexBuffer(int* count);
  Index3i* GetTriangleBuffer(int* count);
  Point3f* GetNormalBuffer();
  Point2f* GetTexcoordBuffer();
  ColorRGB* GetColorBuffer();
  unsigned char* GetBoundaryBuffer();

  // The private record; SetContex adopts another one without releasing the
  // previous record (the caller answers for it).
  void* GetContext();
  bool SetContex(void* context);

  // Replace an array with an uninitialised one; the caller fills it and sets
  // the counts. NewVertexBuffer drops every other per-vertex array.
  Point3f* NewVertexBuffer(int n);
  Index3i* NewTriangleBuffer(int n);
  Point3f* NewNormalBuffer();
  Point2f* NewTexcoordBuffer();
  ColorRGB* NewColorBuffer();
  void SetVertexNumber(int n);
  void SetTriangleNumber(int n);

  // One maintenance step by code (stamp request, buffer growth, table build,
  // table stale); 0 when done, 1 when an allocation failed.
  unsigned InternalControl(unsigned code, void* arg);

  // Adjacency queries over the vertex-to-triangle table. Results live in a
  // mesh-owned buffer until the next query that writes the same buffer.
  int* GetTriangles(int vertex, int* count);
  int* GetNeighborPoints(int vertex, int* count);
  // Edge codes: 1 = a-b, 2 = b-c, anything else = c-a.
  int GetNeighborTriangle(int triangle, int edge);
  int* GetTrianglesOnTriangle(int triangle, int* count);

  // 1 for border vertices, 0 inside; null when there are no vertices.
  unsigned char* LabelBoundaryVertex();
  // Area-weighted unit vertex normals; null when there are no vertices.
  Point3f* GenerateNormal();

  // Breadth-first walk over edge-adjacent triangles from a start triangle.
  // SearchNext gives -1 at the end; SearchEnd releases the walk and answers
  // false when memory ran short and the walk missed triangles (a caller must
  // then not treat what it saw as a whole piece).
  bool SearchBegin(int triangle);
  int SearchNext();
  bool SearchEnd();

  // Deletions compact the arrays in place.
  bool DeletePoints(int* indices, int n);
  bool DeleteTriangles(int* indices, int n);
  int RemoveIsolatedPoints();

 private:
  void* context_;
};
