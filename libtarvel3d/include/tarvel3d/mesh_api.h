#pragma once

// C functions over meshes: buffers, component accessors, normals, release.
// A null mesh gives a null result (false for ReleaseTriMeshModel); pointers
// returned belong to the mesh unless said otherwise.
#include "tarvel3d/export.h"
#include "tarvel3d/triangle_mesh.h"
#include "tarvel3d/types.h"

// The mesh's vertices (triangles); count, when not null, receives their number.
TARVEL3D_C Point3f* GetVertexBuffer(TriangleMesh* mesh, int* count);
TARVEL3D_C Index3i* GetTriangleBuffer(TriangleMesh* mesh, int* count);

// The mesh's per-vertex normals, colours and texture coordinates; null when
// the mesh has none.
TARVEL3D_C Point3f* GetNormalBuffer(TriangleMesh* mesh);
TARVEL3D_C ColorRGB* GetColorBuffer(TriangleMesh* mesh);
TARVEL3D_C Point2f* GetTexcoordBuffer(TriangleMesh* mesh);

// The triangles that use vertex; valid until the next query on the mesh.
TARVEL3D_C int* GetTriangles(TriangleMesh* mesh, int vertex, int* count);

// Recomputes the mesh's area-weighted unit vertex normals and returns them.
TARVEL3D_C Point3f* GenerateNormal(TriangleMesh* mesh);

// Destroys the mesh and everything it owns; false for a null mesh.
TARVEL3D_C bool ReleaseTriMeshModel(TriangleMesh* mesh);

// Read or write element i of a raw array; neither the pointer nor the index
// is checked.
TARVEL3D_C void GetPoint3fComp(Point3f* buf, int i, float* x, float* y, float* z);
TARVEL3D_C void SetPoint3fComp(Point3f* buf, int i, float x, float y, float z);
TARVEL3D_C void GetIndex3iComp(Index3i* buf, int i, int* a, int* b, int* c);

// Colours are presented red, green, blue (c0, c1, c2) while the arrays hold
// blue, green, red.
TARVEL3D_C void GetColorRGBComp(ColorRGB* buf, int i, unsigned char* c0, unsigned char* c1,
                                unsigned char* c2);
TARVEL3D_C void SetColorRGBComp(ColorRGB* buf, int i, unsigned char c0, unsigned char c1, unsigned char c2);

// Area-weighted unit normals of n points under m triangles, as 3n floats
// (x, y, z per point) in a new array the caller releases with delete[].
// Null when n is not positive or memory is short.
TARVEL3D_C float* CalculateNormal(Point3f* points, int n, Index3i* triangles, int m);

// Position of the mesh's vertex with the smallest z (the first of equals).
// A null or empty mesh leaves the outputs untouched.
TARVEL3D_C void getObjectHeightMinPosition(TriangleMesh* mesh, float* x, float* y, float* z);
