#pragma once

// Mesh files: ImportFile, ExportFile and the format codes.
#include "tarvel3d/export.h"
#include "tarvel3d/triangle_mesh.h"
#include "tarvel3d/types.h"

// The kind of file ImportFile recognised by the extension of its name.
enum MeshFileKind : int {
  kMeshFilePly = 1,
  kMeshFileObj = 3,
  kMeshFileStl = 5,  // ASCII or binary
  kMeshFileTgl = 6,
};

// The writer ExportFile runs.
enum MeshExportType : unsigned {
  kExportStlAscii = 0,
  kExportStlBinary = 1,
  kExportPlyAscii = 2,
  kExportPlyBinaryBigEndian = 3,
  kExportPlyBinaryLittleEndian = 4,
  kExportObj = 5,
  kExportTgl = 6,
};

// Reads the mesh file at path, choosing the reader by the extension ("tgl",
// "obj", "stl", "ply", all lower or all upper case). Returns a new mesh that
// the caller releases with ReleaseTriMeshModel, or null when nothing could
// be read (also for a path that is no regular file, such as a FIFO, which is
// refused without waiting). kind (when not null) receives the MeshFileKind
// of a recognised extension, also when the read then fails; it is left
// alone otherwise.
TARVEL3D_C TriangleMesh* ImportFile(const char* path, int* kind);

// Writes the mesh with the writer of type (a MeshExportType); false for an
// unknown type (no file is touched) or when the writer failed. The PLY
// writers append ".ply" to a path not ending with it; the OBJ writer first
// generates missing normals, which the mesh keeps. An existing file is
// replaced only by a complete one: after a failure it is as it was. A path
// that names anything but a regular file (a folder, a FIFO) fails.
TARVEL3D_C bool ExportFile(const char* path, TriangleMesh* mesh, unsigned type);

// Why the calling thread's last ImportFile, ExportFile or
// ulvo::MeshComparison::ExportToCSV failed, in one line for the user: the
// system's reason ("cannot open <path>: Permission denied", "cannot write
// <path>: No space left on device") or the reader's own log line ("PLY: not
// a PLY file"). Empty after a success. The text belongs to the library and
// stays until the thread's next call of one of them.
TARVEL3D_C const char* GetMeshFileError(void);
