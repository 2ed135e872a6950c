#include "mesh/files/io_tgl.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <limits>
#include <new>

#include "mesh/files/byte_order.h"
#include "mesh/files/file_bytes.h"
#include "mesh/files/file_failure.h"
#include "mesh/files/finite_vertex.h"
#include "mesh/files/output_file.h"

namespace {

constexpr char kTglMagic[] = "QRX-TALMORE-3D-007";
constexpr size_t kMagicBytes = sizeof(kTglMagic) - 1;  // stored without its terminating zero
constexpr size_t kHeaderTagAt = 18;
constexpr size_t kVersionAt = 22;
constexpr size_t kFieldsAt = 100;  // the twelve int32 header fields
constexpr size_t kHeaderBytes = 200;
constexpr int32_t kHeaderTag = 1;
constexpr uint32_t kVersion = 1;

// The twelve header fields from byte 100, in file order.
enum Field {
  kVertexOffset,
  kVertexCount,
  kTriangleOffset,
  kTriangleCount,
  kNormalOffset,
  kTexcoordOffset,
  kReserved1,
  kEndOffset,
  kReserved2,
  kReserved3,
  kReserved4,
  kColorOffset,
  kFieldCount
};

// Whether count records of the given size at offset lie inside the file;
// 64-bit arithmetic, so no header value can wrap the test.
bool BlockFits(size_t fileSize, int32_t offset, int32_t count, size_t recordBytes) {
  if (offset < 0 || count < 0) return false;
  const uint64_t end = static_cast<uint64_t>(offset) + static_cast<uint64_t>(count) * recordBytes;
  return end <= fileSize;
}

// Reads one optional per-vertex block (normals, texture coordinates or
// colours) into the array that make() provides.
template <typename T, typename Make>
TglReadStatus ReadVertexBlock(const char* data, size_t size, int32_t offset, int32_t nV, Make make) {
  if (offset <= 0) return kTglOk;
  if (!BlockFits(size, offset, nV, sizeof(T))) return kTglInvalid;
  T* array = make();
  if (array == nullptr) return kTglNoMemory;
  std::memcpy(array, data + offset, static_cast<size_t>(nV) * sizeof(T));
  return kTglOk;
}

TglReadStatus ReadTglContent(const char* data, size_t size, TriangleMesh* mesh, const char** reason) {
  using meshio::LoadLittleInt32;
  if (size < kMagicBytes || std::memcmp(data, kTglMagic, kMagicBytes) != 0) return kTglInvalid;
  if (size < kHeaderTagAt + 4 || LoadLittleInt32(data + kHeaderTagAt) <= 0) return kTglInvalid;
  if (size < kVersionAt + 4) return kTglInvalid;
  if (meshio::LoadLittleUint32(data + kVersionAt) > kVersion) return kTglUnsupportedVersion;
  if (size < kFieldsAt + 4 * kFieldCount) return kTglInvalid;
  int32_t field[kFieldCount];
  for (int i = 0; i < kFieldCount; ++i) field[i] = LoadLittleInt32(data + kFieldsAt + 4 * i);

  const int32_t nV = field[kVertexCount];
  const int32_t nT = field[kTriangleCount];
  // A mesh of vertices alone is a valid snapshot (an edit may delete every
  // triangle), so only the triangle count may be 0.
  if (field[kVertexOffset] < 1 || nV < 1 || field[kTriangleOffset] < 1 || nT < 0) return kTglBadHeaderCount;

  if (!BlockFits(size, field[kVertexOffset], nV, sizeof(Point3f))) return kTglInvalid;
  Point3f* vertices = mesh->NewVertexBuffer(nV);
  if (vertices == nullptr) return kTglNoMemory;
  std::memcpy(vertices, data + field[kVertexOffset], static_cast<size_t>(nV) * sizeof(Point3f));
  if (!std::all_of(vertices, vertices + nV, meshio::IsFinitePoint)) {
    if (reason != nullptr) *reason = meshio::kNonFiniteVertex;
    return kTglInvalid;
  }
  mesh->SetVertexNumber(nV);

  if (!BlockFits(size, field[kTriangleOffset], nT, sizeof(Index3i))) return kTglInvalid;
  Index3i* triangles = mesh->NewTriangleBuffer(nT);
  if (triangles == nullptr) return kTglNoMemory;
  std::memcpy(triangles, data + field[kTriangleOffset], static_cast<size_t>(nT) * sizeof(Index3i));
  for (int32_t t = 0; t < nT; ++t) {
    const Index3i& tri = triangles[t];
    if (tri.a < 0 || tri.a >= nV || tri.b < 0 || tri.b >= nV || tri.c < 0 || tri.c >= nV) return kTglInvalid;
  }
  mesh->SetTriangleNumber(nT);

  // NewVertexBuffer dropped every per-vertex array, so these come after it.
  TglReadStatus status =
      ReadVertexBlock<Point3f>(data, size, field[kNormalOffset], nV, [&] { return mesh->NewNormalBuffer(); });
  if (status == kTglOk) {
    status = ReadVertexBlock<Point2f>(data, size, field[kTexcoordOffset], nV,
                                      [&] { return mesh->NewTexcoordBuffer(); });
  }
  if (status == kTglOk) {
    status = ReadVertexBlock<ColorRGB>(data, size, field[kColorOffset], nV,
                                       [&] { return mesh->NewColorBuffer(); });
  }
  return status;
}

const char* DescribeStatus(TglReadStatus status) {
  switch (status) {
    case kTglNoMemory:
      return "out of memory";
    case kTglCannotOpen:
      return "cannot open the file";
    case kTglInvalid:
      return "the file is short or invalid";
    case kTglUnsupportedVersion:
      return "unsupported version";
    case kTglBadHeaderCount:
      return "a header count or offset is out of range";
    default:
      return "ok";
  }
}

// Where the last block that the header names ends (the header's end when it
// names none or is too short to say).
uint64_t TglBlocksEnd(const char* data, size_t size) {
  uint64_t end = kHeaderBytes;
  if (size < kFieldsAt + 4 * kFieldCount) return end;
  int32_t field[kFieldCount];
  for (int i = 0; i < kFieldCount; ++i) field[i] = meshio::LoadLittleInt32(data + kFieldsAt + 4 * i);
  const auto block = [&](int32_t offset, int32_t count, size_t recordBytes) {
    if (offset > 0 && count > 0) {
      end = std::max(end, static_cast<uint64_t>(offset) + static_cast<uint64_t>(count) * recordBytes);
    }
  };
  const int32_t nV = field[kVertexCount];
  block(field[kVertexOffset], nV, sizeof(Point3f));
  block(field[kTriangleOffset], field[kTriangleCount], sizeof(Index3i));
  block(field[kNormalOffset], nV, sizeof(Point3f));
  block(field[kTexcoordOffset], nV, sizeof(Point2f));
  block(field[kColorOffset], nV, sizeof(ColorRGB));
  return end;
}

// The header first: the blocks are read only when the file holds all of
// them, and no byte after the last one. A file too short for its blocks is
// refused by the reader from the header alone, as it would be from the
// whole file.
TglReadStatus ReadTglFrom(meshio::FileBytes& file, TriangleMesh* mesh, const char** reason) {
  if (!file.ReadPrefix(kHeaderBytes)) return kTglCannotOpen;
  const uint64_t end = TglBlocksEnd(file.data(), file.size());
  if (end <= file.fileSize() && !file.ReadPrefix(end)) return kTglCannotOpen;
  return ReadTglBytes(file.data(), file.size(), mesh, reason);
}

}  // namespace

TglReadStatus ReadTglBytes(const char* data, size_t size, TriangleMesh* mesh, const char** reason) {
  if (mesh == nullptr) return kTglInvalid;
  try {
    return ReadTglContent(data, size, mesh, reason);
  } catch (const std::bad_alloc&) {
    return kTglNoMemory;
  }
}

bool ReadTglFile(const char* path, TriangleMesh* mesh, TglReadStatus* status) {
  meshio::FileBytes file;
  TglReadStatus result = kTglCannotOpen;
  const char* reason = nullptr;
  if (file.Open(path)) result = ReadTglFrom(file, mesh, &reason);
  if (result != kTglOk) {
    if (reason == nullptr) reason = DescribeStatus(result);
    std::cout << "tgl read failed (" << reason << "): " << (path != nullptr ? path : "") << std::endl;
    // A file that cannot be opened or read has its system reason noted.
    if (result != kTglCannotOpen) meshio::NoteFailure(std::string("tgl: ") + reason);
  }
  if (status != nullptr) *status = result;
  return result == kTglOk;
}

bool WriteTglFile(const char* path, TriangleMesh* mesh) {
  if (mesh == nullptr) return false;
  int nV = 0;
  int nT = 0;
  const Point3f* vertices = mesh->GetVertexBuffer(&nV);
  if (nV <= 0 || vertices == nullptr) return false;
  const ColorRGB* colors = mesh->GetColorBuffer();
  const Point2f* texcoords = mesh->GetTexcoordBuffer();
  const Index3i* triangles = mesh->GetTriangleBuffer(&nT);
  if (nT < 0 || (nT > 0 && triangles == nullptr)) return false;

  const int64_t triangleOffset = kHeaderBytes + 12 * static_cast<int64_t>(nV);
  const int64_t triangleEnd = triangleOffset + 12 * static_cast<int64_t>(nT);
  const int64_t texcoordOffset = texcoords != nullptr ? triangleEnd : 0;
  const int64_t texcoordEnd = triangleEnd + (texcoords != nullptr ? 8 * static_cast<int64_t>(nV) : 0);
  const int64_t colorOffset = colors != nullptr ? texcoordEnd : 0;
  const int64_t endOffset = texcoordEnd + (colors != nullptr ? 3 * static_cast<int64_t>(nV) : 0);
  // Offsets are int32 in the header.
  if (endOffset > std::numeric_limits<int32_t>::max()) {
    std::cout << "tgl write failed (mesh too large for the format): " << path << std::endl;
    return false;
  }

  char header[kHeaderBytes] = {};
  std::memcpy(header, kTglMagic, kMagicBytes);
  meshio::StoreLittleInt32(header + kHeaderTagAt, kHeaderTag);
  meshio::StoreLittleInt32(header + kVersionAt, static_cast<int32_t>(kVersion));
  int32_t field[kFieldCount] = {};
  field[kVertexOffset] = static_cast<int32_t>(kHeaderBytes);
  field[kVertexCount] = nV;
  field[kTriangleOffset] = static_cast<int32_t>(triangleOffset);
  field[kTriangleCount] = nT;
  field[kTexcoordOffset] = static_cast<int32_t>(texcoordOffset);
  field[kEndOffset] = static_cast<int32_t>(endOffset);
  field[kColorOffset] = static_cast<int32_t>(colorOffset);
  for (int i = 0; i < kFieldCount; ++i) meshio::StoreLittleInt32(header + kFieldsAt + 4 * i, field[i]);

  try {
    meshio::OutputFile out;
    if (out.Open(path)) {
      out.Write(header, sizeof header);
      out.Write(vertices, static_cast<size_t>(nV) * sizeof(Point3f));
      if (nT > 0) out.Write(triangles, static_cast<size_t>(nT) * sizeof(Index3i));
      if (texcoords != nullptr) out.Write(texcoords, static_cast<size_t>(nV) * sizeof(Point2f));
      if (colors != nullptr) out.Write(colors, static_cast<size_t>(nV) * sizeof(ColorRGB));
      if (out.Close()) return true;
    }
  } catch (const std::bad_alloc&) {
  }
  std::cout << "tgl write failed: " << path << std::endl;
  return false;
}
