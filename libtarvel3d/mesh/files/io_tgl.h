#pragma once

#include <cstddef>

#include "tarvel3d/triangle_mesh.h"

// The own binary mesh format tgl, also the format of the undo history.

// Outcome of one tgl read.
enum TglReadStatus : int {
  kTglOk = 0,
  kTglNoMemory = 1,    // an array could not be allocated
  kTglCannotOpen = 2,  // the file cannot be opened
  kTglInvalid = 3,     // a read came short or the content is invalid
  kTglUnsupportedVersion = 4,
  kTglBadHeaderCount = 5,  // a header count or offset below its minimum
};

// Fills a freshly constructed mesh from a tgl file; true exactly for status
// 0. status (when not null) receives the outcome.
bool ReadTglFile(const char* path, TriangleMesh* mesh, TglReadStatus* status = nullptr);

// The same over bytes in memory. reason (when not null) receives a text
// more precise than the status for a fault that has one, else stays as it
// was.
TglReadStatus ReadTglBytes(const char* data, size_t size, TriangleMesh* mesh, const char** reason = nullptr);

// Writes positions, triangles, texture coordinates and colours (never
// normals); false, and no file, for a mesh without vertices; false when a
// write fails.
bool WriteTglFile(const char* path, TriangleMesh* mesh);
