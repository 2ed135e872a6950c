#pragma once

#include <cstddef>

#include "tarvel3d/triangle_mesh.h"

// PLY files: positions, colours and triangles are read; positions, colours,
// normals and triangles are written.

// PLY file types of the writer: 1 ASCII, 2 binary big-endian, 3 binary
// little-endian.
constexpr int kPlyAscii = 1;
constexpr int kPlyBinaryBigEndian = 2;
constexpr int kPlyBinaryLittleEndian = 3;

// Writes the mesh with the elements "vertex", "face" and an empty
// "material"; ".ply" is appended to a path not ending with it (in any case).
// False when the file cannot be written in full.
bool WritePlyFile(const char* path, TriangleMesh* mesh, int plyFileType);

// Fills a freshly constructed mesh with the positions, colours (when the
// file has red, green and blue) and faces of a PLY file; faces of more than
// three corners are split as fans, smaller ones skipped. True when at least
// one vertex was read; on false the mesh is untouched.
bool ReadPlyFile(const char* path, TriangleMesh* mesh);
bool ReadPlyBytes(const char* data, size_t size, TriangleMesh* mesh);
