#pragma once

#include <cstddef>

#include "tarvel3d/triangle_mesh.h"

// Wavefront OBJ: positions and triangle or quadrilateral faces are read;
// positions, vertex normals and triangles are written.

// Vertex groups read from one face line.
constexpr int kObjMaxFaceGroups = 20;

// Fills a freshly constructed mesh with the positions and faces of an OBJ
// file; on false the mesh is untouched.
bool ReadObjFile(const char* path, TriangleMesh* mesh);
bool ReadObjBytes(const char* data, size_t size, TriangleMesh* mesh);

// Writes positions, vertex normals (generated first when the mesh has none;
// the mesh keeps them) and triangles as "f a//a b//b c//c".
bool WriteObjFile(const char* path, TriangleMesh* mesh);

// The number of vertex groups of the face line [begin, end); 0 when it is
// not a face line or has no group; -1 when a vertex index is negative.
int CountObjFaceVertices(const char* begin, const char* end);

// Reads up to maxGroups groups (a, a/b, a//c, a/b/c) of the face line into
// 0-based vertex and texture indices and sets count; a missing index is -1.
// A line that is not a face line leaves count unchanged.
void ParseObjFaceLine(const char* begin, const char* end, int* vertexIndices, int* texcoordIndices,
                      int* count, int maxGroups);
