#include "tarvel3d/mesh_files.h"

#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <string>

#include "guarded_call.h"
#include "mesh/files/file_bytes.h"
#include "mesh/files/file_failure.h"
#include "mesh/files/io_obj.h"
#include "mesh/files/io_ply.h"
#include "mesh/files/io_stl.h"
#include "mesh/files/io_tgl.h"
#include "mesh/files/text_lines.h"

namespace {

enum class Format { kUnknown, kTgl, kObj, kStl, kPly };

// The text after the last '.' (the whole path without one), compared with
// case: only the all-lower-case and all-upper-case forms are recognised.
Format FormatOfPath(const char* path) {
  const char* dot = std::strrchr(path, '.');
  const char* extension = dot != nullptr ? dot + 1 : path;
  static const struct {
    const char* lower;
    const char* upper;
    Format format;
  } kExtensions[] = {{"tgl", "TGL", Format::kTgl},
                     {"obj", "OBJ", Format::kObj},
                     {"stl", "STL", Format::kStl},
                     {"ply", "PLY", Format::kPly}};
  for (const auto& e : kExtensions) {
    if (std::strcmp(extension, e.lower) == 0 || std::strcmp(extension, e.upper) == 0) return e.format;
  }
  return Format::kUnknown;
}

int KindOf(Format format) {
  switch (format) {
    case Format::kTgl:
      return kMeshFileTgl;
    case Format::kObj:
      return kMeshFileObj;
    case Format::kStl:
      return kMeshFileStl;
    default:
      return kMeshFilePly;
  }
}

// Enough of an STL file to tell ASCII from binary: the binary header.
constexpr uint64_t kStlFirstBytes = 84;

// Whether the bytes read so far are blanks and line ends alone, so that the
// first word of the file lies beyond them.
bool OnlyBlanks(const meshio::FileBytes& file) {
  for (size_t i = 0; i < file.size(); ++i) {
    if (!meshio::IsBlank(file.data()[i]) && file.data()[i] != '\n') return false;
  }
  return true;
}

// The first bytes decide how much of the file is read. An ASCII-looking STL
// file that holds no facet may still be binary (its 80-byte header is free
// text), so the binary reader gets the last word. When that fails too, an
// ASCII file whose facets the ASCII reader refused is reported by what is
// wrong with its text, not by what a binary file would lack.
bool ReadStl(const char* path, TriangleMesh* mesh) {
  meshio::FileBytes file;
  if (!file.Open(path) || !file.ReadPrefix(kStlFirstBytes)) return false;
  std::string asciiFault;
  if (LooksLikeAsciiStl(file.data(), file.size()) || (OnlyBlanks(file) && file.size() < file.fileSize())) {
    if (!file.ReadAll()) return false;
    if (LooksLikeAsciiStl(file.data(), file.size())) {
      if (ReadStlAsciiBytes(file.data(), file.size(), mesh) > 0) return true;
      asciiFault = meshio::LastFailure();
    }
  }
  if (ReadStlBinaryFrom(file, mesh) > 0) return true;
  if (!asciiFault.empty()) meshio::NoteFailure(asciiFault);
  return false;
}

bool ReadFormat(Format format, const char* path, TriangleMesh* mesh) {
  switch (format) {
    case Format::kTgl:
      return ReadTglFile(path, mesh);
    case Format::kObj:
      return ReadObjFile(path, mesh);
    case Format::kStl:
      return ReadStl(path, mesh);
    case Format::kPly:
      return ReadPlyFile(path, mesh);
    default:
      return false;
  }
}

bool WriteFile(const char* path, TriangleMesh* mesh, unsigned type) {
  if (path == nullptr || mesh == nullptr) return false;
  return ulvo::GuardedCall("ExportFile", false, [&] {
    switch (type) {
      case kExportStlAscii:
        return WriteStlAsciiFile(path, mesh);
      case kExportStlBinary:
        return WriteStlBinaryFile(path, mesh);
      case kExportPlyAscii:
        return WritePlyFile(path, mesh, kPlyAscii);
      case kExportPlyBinaryBigEndian:
        return WritePlyFile(path, mesh, kPlyBinaryBigEndian);
      case kExportPlyBinaryLittleEndian:
        return WritePlyFile(path, mesh, kPlyBinaryLittleEndian);
      case kExportObj:
        return WriteObjFile(path, mesh);
      case kExportTgl:
        return WriteTglFile(path, mesh);
      default:
        return false;
    }
  });
}

}  // namespace

TriangleMesh* ImportFile(const char* path, int* kind) {
  meshio::ClearFailure();
  if (path == nullptr) return nullptr;
  const Format format = FormatOfPath(path);
  if (format == Format::kUnknown) {
    meshio::NoteFailure("not a mesh file the program reads (.ply, .obj, .stl, .tgl)");
    return nullptr;
  }
  if (kind != nullptr) *kind = KindOf(format);
  TriangleMesh* read =
      ulvo::GuardedCall("ImportFile", static_cast<TriangleMesh*>(nullptr), [&]() -> TriangleMesh* {
        auto mesh = std::make_unique<TriangleMesh>();
        if (mesh->GetContext() == nullptr || !ReadFormat(format, path, mesh.get())) {
          std::cout << "Cannot read mesh file " << path << std::endl;
          return nullptr;
        }
        return mesh.release();
      });
  // A reader that fails before any of its checks leaves no reason of its own.
  if (read == nullptr && meshio::LastFailure().empty()) meshio::NoteFailure("the file could not be read");
  if (read != nullptr) meshio::ClearFailure();
  return read;
}

bool ExportFile(const char* path, TriangleMesh* mesh, unsigned type) {
  meshio::ClearFailure();
  const bool written = WriteFile(path, mesh, type);
  if (!written && meshio::LastFailure().empty()) meshio::NoteFailure("the file could not be written");
  if (written) meshio::ClearFailure();
  return written;
}

const char* GetMeshFileError(void) { return meshio::LastFailure().c_str(); }
