/*
 * Reads Wavefront OBJ text into a TriangleMesh and writes a mesh back out as OBJ. Reading walks
 * the text line by line with meshio::LineReader. It keeps finite positions, only counts texture
 * coordinates, turns faces of three or four groups into triangles, and records the lowest and
 * highest indices that any face names. Those extremes are checked against the counts after the
 * last line, and every failure returns before StoreMeshArrays touches the mesh. Writing streams
 * count comments, positions, normals and faces through meshio::OutputFile, reserving room before
 * each record and committing only the bytes written.
 */
#include "mesh/files/io_obj.h"

#include <algorithm>
#include <climits>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "mesh/files/file_bytes.h"
#include "mesh/files/file_failure.h"
#include "mesh/files/finite_vertex.h"
#include "mesh/files/mesh_store.h"
#include "mesh/files/number_text.h"
#include "mesh/files/output_file.h"
#include "mesh/files/text_lines.h"

using meshio::TextSpan;

namespace {

constexpr int kObjDecimals = 5;

// An index text stops at a slash or a blank, so in the group "12/4/7" the first index text is
// "12".
bool IsIndexEnd(char c) { return c == '/' || meshio::IsBlank(c); }

const char* SkipIndexText(const char* p, const char* end) {
  while (p != end && !IsIndexEnd(*p)) ++p;
  return p;
}

// atoi of an index text, lowered by 1 to a 0-based index (saturating).
int ZeroBasedIndex(const char* begin, const char* end) {
  // OBJ indices start at 1, so "7" becomes 6 and "0" becomes -1, which ReadObjContent later
  // refuses as a vertex below zero.
  return static_cast<int>(std::max<int64_t>(meshio::AtoiPrefix(begin, end) - 1, INT_MIN));
}

// The text after the face keyword ("f" in any case), or null when the line
// is not a face line.
const char* AfterFaceKeyword(const char* begin, const char* end) {
  const char* p = begin;
  const TextSpan keyword = meshio::NextToken(p, end);
  return meshio::TokenIs(keyword, "f") ? p : nullptr;
}

// Logs the reason with the number of the line that shows it.
bool Fail(const char* reason, const meshio::LineReader& lines) {
  meshio::LogFailure("OBJ: " + meshio::AtLine(reason, lines));
  return false;
}

bool ReadObjContent(const char* data, size_t size, TriangleMesh* mesh) {
  std::vector<Point3f> vertices;
  std::vector<Index3i> triangles;
  int64_t texcoordCount = 0;
  // A face refers to vertices and texture coordinates anywhere in the file,
  // so the references are checked once all lines are counted; any bad one
  // fails the whole read, so their extremes decide.
  int lowestVertex = INT_MAX;
  int highestVertex = INT_MIN;
  int highestTexcoord = INT_MIN;
  // Scratch indices of the current face, refilled by ParseObjFaceLine on each face line; a group
  // without an index holds -1.
  int vertexIndex[kObjMaxFaceGroups];
  int texcoordIndex[kObjMaxFaceGroups];

  meshio::LineReader lines(data, size);
  TextSpan line;
  while (lines.Next(&line)) {
    const char* p = line.begin;
    const TextSpan keyword = meshio::NextToken(p, line.end);
    if (keyword.empty()) continue;
    if (meshio::TokenIs(keyword, "v")) {
      Point3f v;
      if (!meshio::ReadFloatTokens(p, line.end, 3, &v.x))
        return Fail("a vertex line does not hold three numbers", lines);
      if (!meshio::IsFinitePoint(v)) return Fail(meshio::kNonFiniteVertex, lines);
      vertices.push_back(v);
    } else if (meshio::TokenIs(keyword, "vt")) {
      ++texcoordCount;
    } else if (meshio::TokenIs(keyword, "f")) {
      // Negative, relative vertex indices are refused here rather than resolved against the
      // vertices read so far.
      if (CountObjFaceVertices(line.begin, line.end) < 0)
        return Fail("a face has a negative vertex index", lines);
      int count = 0;
      // At most kObjMaxFaceGroups groups are read and any beyond that are dropped, so count never
      // exceeds the array size.
      ParseObjFaceLine(line.begin, line.end, vertexIndex, texcoordIndex, &count, kObjMaxFaceGroups);
      // Every group of every face line feeds the extremes, including faces of five or more groups
      // that add no triangle, so their references must still be valid.
      for (int j = 0; j < count; ++j) {
        lowestVertex = std::min(lowestVertex, vertexIndex[j]);
        highestVertex = std::max(highestVertex, vertexIndex[j]);
        highestTexcoord = std::max(highestTexcoord, texcoordIndex[j]);
      }
      // A quadrilateral "f 1 2 3 4" (0-based 0 1 2 3) becomes triangles (0, 1, 2) and (0, 2, 3);
      // faces with any other group count add no triangle.
      if (count == 3 || count == 4) triangles.push_back({vertexIndex[0], vertexIndex[1], vertexIndex[2]});
      if (count == 4) triangles.push_back({vertexIndex[0], vertexIndex[2], vertexIndex[3]});
    }
  }

  const int64_t nV = static_cast<int64_t>(vertices.size());
  if (nV == 0 || nV > INT_MAX) {
    meshio::LogFailure("OBJ: no vertices");
    return false;
  }
  // With four vertices and no vt lines, "f 1/1 2 3" fails because its texture index 0 is not below
  // a count of 0, while "f 1 2 3" passes because a missing texture index stays -1.
  if (lowestVertex < 0 || highestVertex >= nV || highestTexcoord >= texcoordCount) {
    meshio::LogFailure("OBJ: a face refers to a missing vertex or texture coordinate");
    return false;
  }
  if (triangles.empty() || triangles.size() > INT_MAX) {
    meshio::LogFailure("OBJ: no triangle or quadrilateral faces");
    return false;
  }
  // Only kStored means the arrays reached the mesh; the other results print a marker line on
  // standard output instead of going through LogFailure.
  switch (meshio::StoreMeshArrays(mesh, vertices, triangles, nullptr)) {
    case meshio::StoreResult::kStored:
      return true;
    case meshio::StoreResult::kNoTriangleArray:
      std::cout << "meshtri\r\n" << std::flush;
      return false;
    default:
      std::cout << "meshpt\r\n" << std::flush;
      return false;
  }
}

// Appends "<prefix> x y z\n" with the OBJ precision.
void WriteTriple(meshio::OutputFile& out, const char* prefix, const Point3f& p) {
  // Room covers a prefix of up to three characters, three numbers, two spaces and the newline;
  // Commit then keeps only the bytes up to w.
  char* w = out.Room(3 * meshio::kNumberTextBytes + 8);
  for (const char* c = prefix; *c != '\0'; ++c) *w++ = *c;
  w = meshio::FormatFixed(w, p.x, kObjDecimals);
  *w++ = ' ';
  w = meshio::FormatFixed(w, p.y, kObjDecimals);
  *w++ = ' ';
  w = meshio::FormatFixed(w, p.z, kObjDecimals);
  *w++ = '\n';
  out.Commit(w);
}

void WriteCountComment(meshio::OutputFile& out, int64_t count, const char* what) {
  char* w = out.Room(meshio::kNumberTextBytes + 32);
  *w++ = '#';
  *w++ = ' ';
  w = meshio::FormatInteger(w, count);
  out.Commit(w);
  out.Text(what);
}

// Positions are written as v lines and normals as vn lines in the same order, so vertex i and
// normal i both take OBJ number i + 1.
bool WriteObjContent(const char* path, TriangleMesh* mesh) {
  meshio::OutputFile out;
  if (!out.Open(path)) return false;
  int nV = 0;
  int nT = 0;
  const Point3f* vertices = mesh->GetVertexBuffer(&nV);
  const Index3i* triangles = mesh->GetTriangleBuffer(&nT);
  // Returning without Close leaves whatever file stood under the name.
  if (vertices == nullptr || triangles == nullptr) return false;
  const Point3f* normals = mesh->GetNormalBuffer();
  if (normals == nullptr) normals = mesh->GenerateNormal();
  // A null from GenerateNormal fails the write only when there are vertices that need normals.
  if (normals == nullptr && nV > 0) return false;
  // Texture coordinates are not written: every corner names its vertex and
  // its normal by the same index.
  WriteCountComment(out, nV, " vertices\n");
  WriteCountComment(out, nV, " vertex normals\n");
  WriteCountComment(out, nT, " facets\n\n");
  for (int i = 0; i < nV; ++i) WriteTriple(out, "v ", vertices[i]);
  out.Text("\n");
  for (int i = 0; i < nV; ++i) WriteTriple(out, "vn ", normals[i]);
  out.Text("\n");
  for (int t = 0; t < nT; ++t) {
    char* w = out.Room(6 * meshio::kNumberTextBytes + 16);
    *w++ = 'f';
    for (const int32_t corner : {triangles[t].a, triangles[t].b, triangles[t].c}) {
      *w++ = ' ';
      w = meshio::FormatInteger(w, static_cast<int64_t>(corner) + 1);
      *w++ = '/';
      *w++ = '/';
      w = meshio::FormatInteger(w, static_cast<int64_t>(corner) + 1);
    }
    *w++ = '\n';
    out.Commit(w);
  }
  return out.Close();
}

}  // namespace

// Scans each blank-separated group and looks only at its vertex text, returning -1 at the first
// negative one; for "f 1/2 -3" it counts two groups and then returns -1.
int CountObjFaceVertices(const char* begin, const char* end) {
  const char* p = AfterFaceKeyword(begin, end);
  if (p == nullptr) return 0;
  int groups = 0;
  for (;;) {
    p = meshio::SkipBlanks(p, end);
    if (p == end) break;
    const char* indexEnd = SkipIndexText(p, end);
    ++groups;
    if (meshio::AtoiPrefix(p, indexEnd) < 0) return -1;
    p = meshio::SkipToBlank(indexEnd, end);
  }
  return groups;
}

void ParseObjFaceLine(const char* begin, const char* end, int* vertexIndices, int* texcoordIndices,
                      int* count, int maxGroups) {
  const char* p = AfterFaceKeyword(begin, end);
  if (p == nullptr) return;
  // Every face starts without indices, so a group without a vertex index
  // leaves the face invalid instead of reusing an index of an earlier face.
  std::fill(vertexIndices, vertexIndices + maxGroups, -1);
  std::fill(texcoordIndices, texcoordIndices + maxGroups, -1);
  int j = 0;
  while (j < maxGroups) {
    p = meshio::SkipBlanks(p, end);
    if (p == end) break;
    const char* text = p;
    p = SkipIndexText(p, end);
    // An empty vertex text, as in the group "/5", leaves -1 in place.
    if (p != text) vertexIndices[j] = ZeroBasedIndex(text, p);
    if (p != end && *p == '/') {
      ++p;
      // In "a//c" the second slash follows at once, so no texture index is read and -1 stays.
      if (p == end || *p != '/') {
        text = p;
        p = SkipIndexText(p, end);
        if (p != text) texcoordIndices[j] = ZeroBasedIndex(text, p);
      }
      // The normal index after a second slash is skipped, because normals are never read.
      if (p != end && *p == '/') p = SkipIndexText(p + 1, end);
    }
    ++j;
  }
  *count = j;
}

// A bad_alloc from any vector growth inside the read becomes a logged failure and false; no other
// exception is caught.
bool ReadObjBytes(const char* data, size_t size, TriangleMesh* mesh) {
  if (mesh == nullptr) return false;
  try {
    return ReadObjContent(data, size, mesh);
  } catch (const std::bad_alloc&) {
    meshio::LogFailure("OBJ: out of memory");
    return false;
  }
}

bool ReadObjFile(const char* path, TriangleMesh* mesh) {
  meshio::FileBytes file;
  if (!file.Load(path)) return false;
  return ReadObjBytes(file.data(), file.size(), mesh);
}

bool WriteObjFile(const char* path, TriangleMesh* mesh) {
  if (mesh == nullptr) return false;
  try {
    if (WriteObjContent(path, mesh)) return true;
  } catch (const std::bad_alloc&) {
  }
  std::cout << "OBJ write failed: " << (path != nullptr ? path : "") << std::endl;
  return false;
}
