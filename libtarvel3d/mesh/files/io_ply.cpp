#include "mesh/files/io_ply.h"

#include <climits>
#include <iostream>
#include <limits>
#include <new>
#include <vector>

#include "mesh/files/file_bytes.h"
#include "mesh/files/file_failure.h"
#include "mesh/files/finite_vertex.h"
#include "mesh/files/mesh_store.h"
#include "mesh/files/ply_format.h"

namespace {

// Far more than the magic line "ply" of any PLY file takes.
constexpr uint64_t kFirstLineBytes = 4096;

// Conversions from the file's number types; out-of-range values are held to
// the target's range so that no cast is undefined.
float ToFloat(double v) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (v > kMax) return std::numeric_limits<float>::infinity();
  if (v < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

uint8_t ToByte(double v) {
  if (!(v > 0)) return 0;
  return v >= 255 ? 255 : static_cast<uint8_t>(v);
}

// Index of the scalar property of that name, -1 when absent (or a list).
int ScalarProperty(const ply::Element& element, const char* name) {
  const int i = ply::FindProperty(element, name);
  return (i >= 0 && !element.properties[static_cast<size_t>(i)].isList) ? i : -1;
}

// The index list of a face element: "vertex_index", else "vertex_indices".
int FaceListProperty(const ply::Element& face) {
  for (const char* name : {"vertex_index", "vertex_indices"}) {
    const int i = ply::FindProperty(face, name);
    if (i >= 0 && face.properties[static_cast<size_t>(i)].isList) return i;
  }
  return -1;
}

bool Fail(const std::string& reason) {
  meshio::LogFailure("PLY: " + reason);
  return false;
}

struct VertexLayout {
  int x, y, z;
  int red, green, blue;
  bool colours;
};

bool ReadVertices(ply::Reader& reader, const ply::Element& element, const VertexLayout& layout,
                  std::vector<Point3f>* vertices, std::vector<ColorRGB>* colours) {
  ply::Record record;
  vertices->reserve(static_cast<size_t>(element.count));
  if (layout.colours) colours->reserve(static_cast<size_t>(element.count));
  for (int64_t r = 0; r < element.count; ++r) {
    if (!reader.ReadRecord(element, &record)) return Fail(reader.error());
    const std::vector<double>& v = record.values;
    const Point3f p{ToFloat(v[layout.x]), ToFloat(v[layout.y]), ToFloat(v[layout.z])};
    // A double beyond the float range has become an infinity here.
    if (!meshio::IsFinitePoint(p)) return Fail(meshio::kNonFiniteVertex);
    vertices->push_back(p);
    // The mesh stores a colour blue, green, red.
    if (layout.colours)
      colours->push_back({ToByte(v[layout.blue]), ToByte(v[layout.green]), ToByte(v[layout.red])});
  }
  return true;
}

// Faces become triangles: a face of n > 3 corners is split as the fan
// (i0, ik, ik+1); a face of fewer than 3 corners adds nothing. Every index
// must name a vertex of the file.
bool ReadFaces(ply::Reader& reader, const ply::Element& element, int64_t vertexCount,
               std::vector<Index3i>* triangles) {
  const int list = FaceListProperty(element);
  ply::Record record;
  for (int64_t r = 0; r < element.count; ++r) {
    if (!reader.ReadRecord(element, &record)) return Fail(reader.error());
    if (list < 0) continue;
    const std::vector<double>& corners = record.lists[static_cast<size_t>(list)];
    for (const double index : corners) {
      if (!(index >= 0 && index < static_cast<double>(vertexCount)))
        return Fail("a face refers to a missing vertex");
    }
    for (size_t k = 1; k + 1 < corners.size(); ++k) {
      triangles->push_back({static_cast<int32_t>(corners[0]), static_cast<int32_t>(corners[k]),
                            static_cast<int32_t>(corners[k + 1])});
    }
  }
  return true;
}

bool ReadPlyContent(const char* data, size_t size, TriangleMesh* mesh) {
  ply::Reader reader;
  if (!reader.Open(data, size)) return Fail(reader.error());
  const ply::Element* vertexElement = nullptr;
  const ply::Element* faceElement = nullptr;
  for (const ply::Element& e : reader.elements()) {
    if (e.name == "vertex" && vertexElement == nullptr) vertexElement = &e;
    if (e.name == "face" && faceElement == nullptr) faceElement = &e;
  }
  if (vertexElement == nullptr || vertexElement->count == 0) return Fail("no vertices");
  // Records without properties take no bytes, so the file size cannot bound
  // how many a face element claims; the other elements are skipped whole.
  if (faceElement != nullptr && faceElement->count > 0 && faceElement->properties.empty()) {
    return Fail("faces without properties");
  }
  VertexLayout layout{};
  layout.x = ScalarProperty(*vertexElement, "x");
  layout.y = ScalarProperty(*vertexElement, "y");
  layout.z = ScalarProperty(*vertexElement, "z");
  if (layout.x < 0 || layout.y < 0 || layout.z < 0) return Fail("vertices without x, y and z");
  layout.red = ScalarProperty(*vertexElement, "red");
  layout.green = ScalarProperty(*vertexElement, "green");
  layout.blue = ScalarProperty(*vertexElement, "blue");
  layout.colours = layout.red >= 0 && layout.green >= 0 && layout.blue >= 0;

  std::vector<Point3f> vertices;
  std::vector<ColorRGB> colours;
  std::vector<Index3i> triangles;
  for (const ply::Element& e : reader.elements()) {
    bool ok = true;
    if (&e == vertexElement) {
      ok = ReadVertices(reader, e, layout, &vertices, &colours);
    } else if (&e == faceElement) {
      ok = ReadFaces(reader, e, vertexElement->count, &triangles);
    } else if (&e < vertexElement || (faceElement != nullptr && &e < faceElement)) {
      ok = reader.SkipElement(e) || Fail(reader.error());
    } else {
      break;  // nothing wanted follows
    }
    if (!ok) return false;
  }
  if (triangles.size() > static_cast<size_t>(INT_MAX)) return Fail("too many triangles");
  if (meshio::StoreMeshArrays(mesh, vertices, triangles, layout.colours ? &colours : nullptr) !=
      meshio::StoreResult::kStored) {
    return Fail("out of memory");
  }
  return true;
}

bool WritePlyContent(const char* path, TriangleMesh* mesh, int plyFileType) {
  int nV = 0;
  int nT = 0;
  const Point3f* vertices = mesh->GetVertexBuffer(&nV);
  const Index3i* triangles = mesh->GetTriangleBuffer(&nT);
  const ColorRGB* colours = mesh->GetColorBuffer();
  const Point3f* normals = mesh->GetNormalBuffer();
  if ((nV > 0 && vertices == nullptr) || (nT > 0 && triangles == nullptr)) return false;

  ply::Writer writer;
  if (!writer.Open(path, {"vertex", "face", "material"}, static_cast<ply::FileType>(plyFileType)))
    return false;
  writer.SetElementCount("vertex", nV);
  for (const char* name : {"x", "y", "z"}) writer.DescribeProperty("vertex", name, ply::Type::kFloat32);
  if (colours != nullptr) {
    for (const char* name : {"red", "green", "blue"})
      writer.DescribeProperty("vertex", name, ply::Type::kUint8);
  }
  if (normals != nullptr) {
    for (const char* name : {"nx", "ny", "nz"}) writer.DescribeProperty("vertex", name, ply::Type::kFloat32);
  }
  writer.SetElementCount("face", nT);
  writer.DescribeListProperty("face", "vertex_index", ply::Type::kUint8, ply::Type::kInt32);
  writer.CompleteHeader();

  writer.SelectElement("vertex");
  for (int i = 0; i < nV; ++i) {
    // One vertex record in file order: x, y, z, red, green, blue, nx, ny, nz.
    double values[9];
    int k = 0;
    values[k++] = vertices[i].x;
    values[k++] = vertices[i].y;
    values[k++] = vertices[i].z;
    if (colours != nullptr) {
      // Stored blue, green, red; written red, green, blue.
      values[k++] = colours[i].r;
      values[k++] = colours[i].g;
      values[k++] = colours[i].b;
    }
    if (normals != nullptr) {
      values[k++] = normals[i].x;
      values[k++] = normals[i].y;
      values[k++] = normals[i].z;
    }
    writer.PutRecord(values);
  }
  writer.SelectElement("face");
  for (int t = 0; t < nT; ++t) {
    const double values[4] = {3, static_cast<double>(triangles[t].a), static_cast<double>(triangles[t].b),
                              static_cast<double>(triangles[t].c)};
    writer.PutRecord(values);
  }
  return writer.Close();
}

}  // namespace

bool ReadPlyBytes(const char* data, size_t size, TriangleMesh* mesh) {
  if (mesh == nullptr) return false;
  try {
    return ReadPlyContent(data, size, mesh);
  } catch (const std::bad_alloc&) {
    return Fail("out of memory");
  }
}

bool ReadPlyFile(const char* path, TriangleMesh* mesh) {
  meshio::FileBytes file;
  if (!file.Open(path) || !file.ReadPrefix(kFirstLineBytes)) return false;
  // The rest of the file is read only when it starts as a PLY file.
  if (!ply::StartsAsPly(file.data(), file.size())) return Fail("not a PLY file");
  if (!file.ReadAll()) return false;
  return ReadPlyBytes(file.data(), file.size(), mesh);
}

bool WritePlyFile(const char* path, TriangleMesh* mesh, int plyFileType) {
  if (path == nullptr || mesh == nullptr) return false;
  try {
    if (WritePlyContent(path, mesh, plyFileType)) return true;
  } catch (const std::bad_alloc&) {
  }
  std::cout << "PLY write failed: " << path << std::endl;
  return false;
}
