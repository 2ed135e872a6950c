#pragma once

#include <cstddef>

#include "mesh/files/file_bytes.h"
#include "tarvel3d/triangle_mesh.h"

// STL files, ASCII and binary. Corners with equal coordinates are merged
// into shared vertices, sorted by position; the mesh gets vertex normals.

// Fill a freshly constructed mesh; the number of distinct vertices, 0 on
// failure (the mesh is then untouched). Files with a coordinate that is not
// a finite float are refused. The ASCII reader notes a reason only for text
// that holds a facet: without one the file may still be binary.
int ReadStlAsciiFile(const char* path, TriangleMesh* mesh);
int ReadStlAsciiBytes(const char* data, size_t size, TriangleMesh* mesh);
int ReadStlBinaryFile(const char* path, TriangleMesh* mesh);
int ReadStlBinaryBytes(const char* data, size_t size, TriangleMesh* mesh);

// Reads the opened file as binary STL, only as far as the facet count of its
// header reaches: bytes after the last record are never read, and a count
// the file is too short for is refused before anything more is read.
int ReadStlBinaryFrom(meshio::FileBytes& file, TriangleMesh* mesh);

// Whether the bytes may be ASCII STL: the first byte after any blanks and
// line ends is 's' or 'S' (of "solid"). Other files go straight to the
// binary reader.
bool LooksLikeAsciiStl(const char* data, size_t size);

// Write every triangle with a facet normal computed from its corners; false,
// and no file, for a mesh without a vertex or a triangle array; false when a
// write fails.
bool WriteStlAsciiFile(const char* path, TriangleMesh* mesh);
bool WriteStlBinaryFile(const char* path, TriangleMesh* mesh);

// The unit normal of the facet (A, B, C), (B - A) x (C - A) normalised in
// 32-bit floats; (0, 0, 0) when that is not finite (a degenerate facet).
Point3f StlFacetNormal(const Point3f& a, const Point3f& b, const Point3f& c);
