/*
 * Reads STL meshes in ASCII or binary form and writes a mesh in either form. Both readers gather
 * the three corners of every facet in file order, refuse any coordinate that is not finite, and
 * pass the corners to BuildMesh. BuildMesh merges equal corners into shared vertices, stores the
 * arrays in the mesh and generates vertex normals. Each read returns the number of distinct
 * vertices, with 0 meaning failure. The writers first take the mesh's vertex and triangle arrays,
 * then emit one facet per triangle with a normal recomputed by StlFacetNormal, never using normals
 * the mesh already holds.
 */
#include "mesh/files/io_stl.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "mesh/files/byte_order.h"
#include "mesh/files/corner_merge.h"
#include "mesh/files/file_bytes.h"
#include "mesh/files/file_failure.h"
#include "mesh/files/finite_vertex.h"
#include "mesh/files/mesh_store.h"
#include "mesh/files/number_text.h"
#include "mesh/files/output_file.h"
#include "mesh/files/text_lines.h"
#include "mesh/vertex_normals.h"

using meshio::TextSpan;

namespace {

constexpr size_t kBinaryHeaderBytes = 80;
constexpr size_t kBinaryCountAt = 80;
constexpr size_t kBinaryFirstRecord = 84;
constexpr size_t kBinaryRecordBytes = 50;  // normal, three corners, 2-byte attribute
constexpr size_t kBinaryCornersAt = 12;    // within a record, after the normal
constexpr uint32_t kMaxBinaryFacets = 2147483646u;
// Corners are numbered with 32-bit indices while they are merged.
constexpr uint64_t kMaxFacets = UINT32_MAX / 3;
constexpr int kAsciiDecimals = 6;

// Returns 0 so that every reader can report a failure as zero vertices in one statement.
int Fail(const char* reason) {
  meshio::LogFailure(std::string("STL: ") + reason);
  return 0;
}

// Merges the corners and fills the mesh; the number of distinct vertices.
int BuildMesh(const std::vector<Point3f>& corners, TriangleMesh* mesh) {
  // Corners 3t, 3t+1 and 3t+2 of the input form facet t, and cornerVertex maps each of them to its
  // merged vertex; two facets that share an edge turn six corners into four vertices.
  std::vector<Point3f> vertices;
  std::vector<int32_t> cornerVertex;
  meshio::MergeCorners(corners, &vertices, &cornerVertex);
  std::vector<Index3i> triangles(corners.size() / 3);
  for (size_t t = 0; t < triangles.size(); ++t) {
    triangles[t] = {cornerVertex[3 * t], cornerVertex[3 * t + 1], cornerVertex[3 * t + 2]};
  }
  // A failed store returns 0 before GenerateNormal runs, so normals are made only for a filled
  // mesh.
  if (meshio::StoreMeshArrays(mesh, vertices, triangles, nullptr) != meshio::StoreResult::kStored) {
    return Fail("out of memory");
  }
  mesh->GenerateNormal();
  return static_cast<int>(vertices.size());
}

// The next line that holds a token, or false at the end of the text.
bool NextFilledLine(meshio::LineReader& lines, TextSpan* line) {
  while (lines.Next(line)) {
    if (meshio::SkipBlanks(line->begin, line->end) != line->end) return true;
  }
  return false;
}

TextSpan FirstToken(const TextSpan& line) {
  const char* p = line.begin;
  return meshio::NextToken(p, line.end);
}

// Each facet must have an outer line followed by three vertex lines; lines outside a facet, such
// as endloop, endfacet and solid, are never checked.
int ReadAsciiContent(const char* data, size_t size, TriangleMesh* mesh) {
  std::vector<Point3f> corners;
  meshio::LineReader lines(data, size);
  TextSpan line;
  while (lines.Next(&line)) {
    if (!meshio::TokenIs(FirstToken(line), "facet")) continue;
    bool loop = false;
    while (!loop && lines.Next(&line)) loop = meshio::TokenIs(FirstToken(line), "outer");
    if (!loop) return Fail("ASCII file ends inside a facet");
    for (int k = 0; k < 3; ++k) {
      if (!NextFilledLine(lines, &line)) return Fail("ASCII file ends inside a facet");
      const char* p = line.begin;
      meshio::NextToken(p, line.end);  // "vertex", not checked
      Point3f corner;
      if (!meshio::ReadFloatTokens(p, line.end, 3, &corner.x))
        return Fail(meshio::AtLine("a vertex line does not hold three numbers", lines).c_str());
      if (!meshio::IsFinitePoint(corner))
        return Fail(meshio::AtLine(meshio::kNonFiniteVertex, lines).c_str());
      corners.push_back(corner);
    }
    // kMaxFacets is 1431655765, so three corners per facet give at most 4294967295 corner numbers,
    // which still fit in 32 bits.
    if (corners.size() / 3 > kMaxFacets) return Fail("too many facets");
  }
  // A text with no facet line logs nothing here, so a binary file whose header begins with "solid"
  // can still be tried by the binary reader.
  if (corners.empty()) return 0;  // not ASCII STL; the binary reader may follow
  return BuildMesh(corners, mesh);
}

int ReadBinaryContent(const char* data, size_t size, TriangleMesh* mesh) {
  if (size < kBinaryFirstRecord) return Fail("binary file shorter than its header");
  const uint32_t count = meshio::LoadLittleUint32(data + kBinaryCountAt);
  if (count < 1 || count > kMaxBinaryFacets) return Fail("binary facet count out of range");
  // The product is formed in 64 bits, because a count of kMaxBinaryFacets times 50 bytes far
  // exceeds the 32-bit range.
  if (kBinaryFirstRecord + static_cast<uint64_t>(count) * kBinaryRecordBytes > size) {
    return Fail("binary file shorter than its facet count");
  }
  // The length check comes first, so a truncated file reports that it is short even when its count
  // is also too large.
  if (count > kMaxFacets) return Fail("too many facets");
  std::vector<Point3f> corners(3 * static_cast<size_t>(count));
  const char* record = data + kBinaryFirstRecord;
  for (uint32_t f = 0; f < count; ++f, record += kBinaryRecordBytes) {
    // Only the corner bytes at offset 12 of each record are copied; the stored normal and the
    // attribute bytes are ignored, since normals are rebuilt later.
    std::memcpy(&corners[3 * static_cast<size_t>(f)], record + kBinaryCornersAt, 3 * sizeof(Point3f));
  }
  // The finite check runs after all records are copied, so one bad corner anywhere refuses the
  // whole file.
  for (const Point3f& corner : corners) {
    if (!meshio::IsFinitePoint(corner)) return Fail(meshio::kNonFiniteVertex);
  }
  return BuildMesh(corners, mesh);
}

template <typename Read>
int Guarded(TriangleMesh* mesh, Read read) {
  if (mesh == nullptr) return 0;
  try {
    return read();
  } catch (const std::bad_alloc&) {
    return Fail("out of memory");
  }
}

// Vertex and triangle arrays of a mesh to write, or false when it has none.
struct Facets {
  const Point3f* vertices = nullptr;
  const Index3i* triangles = nullptr;
  int triangleCount = 0;
};

bool TakeFacets(TriangleMesh* mesh, Facets* facets) {
  if (mesh == nullptr) return false;
  facets->vertices = mesh->GetVertexBuffer(nullptr);
  facets->triangles = mesh->GetTriangleBuffer(&facets->triangleCount);
  return facets->vertices != nullptr && facets->triangles != nullptr && facets->triangleCount >= 0;
}

void WriteAsciiTriple(meshio::OutputFile& out, const char* prefix, const Point3f& p) {
  // Room covers the longest prefix, "  facet normal", two spaces before each of the three numbers,
  // and the newline.
  char* w = out.Room(3 * meshio::kNumberTextBytes + 32);
  for (const char* c = prefix; *c != '\0'; ++c) *w++ = *c;
  for (const float v : {p.x, p.y, p.z}) {
    *w++ = ' ';
    *w++ = ' ';
    w = meshio::FormatFixed(w, v, kAsciiDecimals);
  }
  *w++ = '\n';
  out.Commit(w);
}

bool WriteAscii(const char* path, const Facets& f) {
  meshio::OutputFile out;
  if (!out.Open(path)) return false;
  out.Text("solid ");
  out.Text(path);
  out.Text("\n");
  for (int t = 0; t < f.triangleCount; ++t) {
    const Point3f& a = f.vertices[f.triangles[t].a];
    const Point3f& b = f.vertices[f.triangles[t].b];
    const Point3f& c = f.vertices[f.triangles[t].c];
    WriteAsciiTriple(out, "  facet normal", StlFacetNormal(a, b, c));
    out.Text("    outer loop\n");
    WriteAsciiTriple(out, "      vertex", a);
    WriteAsciiTriple(out, "      vertex", b);
    WriteAsciiTriple(out, "      vertex", c);
    out.Text("    endloop\n  endfacet\n");
  }
  out.Text("endsolid\n");
  return out.Close();
}

bool WriteBinary(const char* path, const Facets& f) {
  meshio::OutputFile out;
  if (!out.Open(path)) return false;
  // The 80 header bytes stay zero; only the facet count at offset 80 is filled.
  char header[kBinaryFirstRecord] = {};
  const uint32_t count = static_cast<uint32_t>(f.triangleCount);
  std::memcpy(header + kBinaryHeaderBytes, &count, sizeof count);
  out.Write(header, sizeof header);
  for (int t = 0; t < f.triangleCount; ++t) {
    const Point3f corners[3] = {f.vertices[f.triangles[t].a], f.vertices[f.triangles[t].b],
                                f.vertices[f.triangles[t].c]};
    const Point3f normal = StlFacetNormal(corners[0], corners[1], corners[2]);
    char* w = out.Room(kBinaryRecordBytes);
    std::memcpy(w, &normal, sizeof normal);
    std::memcpy(w + kBinaryCornersAt, corners, sizeof corners);
    // The 2-byte attribute at offset 48 is written as zero, which completes the 50-byte record.
    std::memset(w + kBinaryCornersAt + sizeof corners, 0, 2);
    out.Commit(w + kBinaryRecordBytes);
  }
  return out.Close();
}

template <typename Write>
bool GuardedWrite(const char* path, TriangleMesh* mesh, Write write) {
  Facets facets;
  // The arrays are taken before any file is opened, so a mesh without them leaves no file behind.
  if (path == nullptr || !TakeFacets(mesh, &facets)) return false;
  try {
    if (write(path, facets)) return true;
  } catch (const std::bad_alloc&) {
  }
  std::cout << "STL write failed: " << path << std::endl;
  return false;
}

}  // namespace

Point3f StlFacetNormal(const Point3f& a, const Point3f& b, const Point3f& c) {
  Point3f n = FaceNormal(a, b, c);
  // A facet with collinear corners has a zero cross product, so its length is 0 and the division
  // gives NaN, which the finite check replaces with (0, 0, 0).
  const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  n = {n.x / length, n.y / length, n.z / length};
  return meshio::IsFinitePoint(n) ? n : Point3f{0.0f, 0.0f, 0.0f};
}

bool LooksLikeAsciiStl(const char* data, size_t size) {
  size_t i = 0;
  while (i < size && (meshio::IsBlank(data[i]) || data[i] == '\n')) ++i;
  return i < size && (data[i] == 's' || data[i] == 'S');
}

int ReadStlAsciiBytes(const char* data, size_t size, TriangleMesh* mesh) {
  return Guarded(mesh, [&] { return ReadAsciiContent(data, size, mesh); });
}

int ReadStlBinaryBytes(const char* data, size_t size, TriangleMesh* mesh) {
  return Guarded(mesh, [&] { return ReadBinaryContent(data, size, mesh); });
}

int ReadStlBinaryFrom(meshio::FileBytes& file, TriangleMesh* mesh) {
  if (!file.ReadPrefix(kBinaryFirstRecord)) return 0;
  // needed starts at the header size and grows by the records only once the count bytes are
  // present.
  uint64_t needed = kBinaryFirstRecord;
  if (file.size() >= kBinaryFirstRecord) {
    // For example, a count of 1000 needs 84 + 1000 × 50 = 50084 bytes; the 32-bit count is widened
    // before the multiply.
    needed += meshio::LoadLittleUint32(file.data() + kBinaryCountAt) * uint64_t{kBinaryRecordBytes};
  }
  // A count the file is too short for is refused from the header alone.
  if (needed <= file.fileSize() && !file.ReadPrefix(needed)) return 0;
  // When the file is shorter than needed, only the 84-byte prefix is passed on, and
  // ReadBinaryContent's length check fails on it.
  return ReadStlBinaryBytes(file.data(), file.size(), mesh);
}

int ReadStlAsciiFile(const char* path, TriangleMesh* mesh) {
  meshio::FileBytes file;
  return file.Load(path) ? ReadStlAsciiBytes(file.data(), file.size(), mesh) : 0;
}

int ReadStlBinaryFile(const char* path, TriangleMesh* mesh) {
  meshio::FileBytes file;
  return file.Open(path) ? ReadStlBinaryFrom(file, mesh) : 0;
}

bool WriteStlAsciiFile(const char* path, TriangleMesh* mesh) { return GuardedWrite(path, mesh, WriteAscii); }

bool WriteStlBinaryFile(const char* path, TriangleMesh* mesh) {
  return GuardedWrite(path, mesh, WriteBinary);
}
