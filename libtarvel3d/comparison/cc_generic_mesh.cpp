/*
 * Builds a private copy of a TriangleMesh and serves it to CCCoreLib as an indexed mesh. The
 * constructor fills the TriangleMesh base with the source's vertices, normals and colours, drops
 * triangles whose corners name no vertex, and mirrors the kept triangles and the vertices into
 * triangleCopies and vertexCopies. Every CCCoreLib-facing method reads only those copies. The
 * constructor also allocates a zeroed per-vertex distance field and registers the adapter as a
 * lent mesh, and the destructor undoes both. RefreshVertexCopies must follow any in-place move of
 * the base mesh, since the copies otherwise keep the positions from construction.
 */
#include "comparison/cc_generic_mesh.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <new>

#include "mesh/lent_meshes.h"

namespace ulvo {

namespace {

// Colour bytes of a copy whose source had no colours: the mid grey the
// application's render buffers give any mesh without colours, so a compared
// or reference mesh read from a file without colours is drawn lit and shaded
// like the scan beside it (bytes of 1 drew it as a black silhouette). The
// application keeps its own constant: the library exports no drawing values.
constexpr unsigned char kMissingColourByte = 128;

// True only when all three corners lie in [0, vertexCount); with 4 vertices, (0, 3, 4) fails on c,
// and with vertexCount 0 every triangle fails.
bool NamesVertices(const Index3i& t, int vertexCount) {
  return t.a >= 0 && t.a < vertexCount && t.b >= 0 && t.b < vertexCount && t.c >= 0 && t.c < vertexCount;
}

// Turns a null result from the New*Buffer allocators into std::bad_alloc, so construction fails as
// a whole instead of writing through null.
template <typename T>
T* Required(T* buffer) {
  if (!buffer) throw std::bad_alloc();
  return buffer;
}

}  // namespace

ULVOccGenericMesh::ULVOccGenericMesh(TriangleMesh* source) {
  int nT = 0, nV = 0;
  // A null source, null buffers or negative counts all reduce to zero counts, which yields an
  // empty adapter rather than an error.
  const Index3i* sourceTriangles = source ? source->GetTriangleBuffer(&nT) : nullptr;
  const Point3f* sourceVertices = source ? source->GetVertexBuffer(&nV) : nullptr;
  if (!sourceVertices || nV < 0) nV = 0;
  if (!sourceTriangles || nT < 0) nT = 0;
  const Point3f* sourceNormals = nullptr;
  const ColorRGB* sourceColours = nullptr;
  if (nV > 0) {
    sourceNormals = source->GetNormalBuffer();
    // When source has no normals they are generated on source itself, so the source mesh is
    // modified here.
    if (!sourceNormals) sourceNormals = source->GenerateNormal();
    sourceColours = source->GetColorBuffer();
  }

  // CCCoreLib dereferences triangle corners without checks.
  std::vector<Index3i> kept;
  // Kept triangles stay in source order, but their positions in kept become the adapter's triangle
  // indices, so source triangle numbers no longer match once any are dropped.
  kept.reserve(static_cast<size_t>(nT));
  for (int t = 0; t < nT; ++t)
    if (NamesVertices(sourceTriangles[t], nV)) kept.push_back(sourceTriangles[t]);

  if (nV > 0) {
    Point3f* vertices = Required(NewVertexBuffer(nV));
    std::copy(sourceVertices, sourceVertices + nV, vertices);
    if (sourceNormals) {
      Point3f* normals = Required(NewNormalBuffer());
      std::copy(sourceNormals, sourceNormals + nV, normals);
    }
    // A colour buffer is allocated whenever there are vertices, so the lent mesh always has
    // colours to be painted by distance later.
    ColorRGB* colours = Required(NewColorBuffer());
    if (sourceColours)
      std::copy(sourceColours, sourceColours + nV, colours);
    else
      std::memset(static_cast<void*>(colours), kMissingColourByte,
                  sizeof(ColorRGB) * static_cast<size_t>(nV));
    SetVertexNumber(nV);
  }
  if (!kept.empty()) {
    Index3i* triangles = Required(NewTriangleBuffer(static_cast<int>(kept.size())));
    std::copy(kept.begin(), kept.end(), triangles);
    SetTriangleNumber(static_cast<int>(kept.size()));
  }

  std::cout << "ULVOccGenericMesh initializtion :" << std::endl;
  std::cout << "local mesh adress:" << GetContext() << std::endl;
  // This prints the source's triangle count, not the kept count; the dropped difference is
  // reported just below.
  std::cout << "triangle number:" << nT << std::endl;
  std::cout << "vertex number:" << nV << std::endl;
  if (kept.size() != static_cast<size_t>(nT))
    std::cout << "ULVOccGenericMesh: dropped " << (static_cast<size_t>(nT) - kept.size())
              << " triangles with invalid vertex indices" << std::endl;

  // The signed-to-unsigned casts keep their values because NamesVertices already proved every
  // corner non-negative and below nV.
  triangleCopies.resize(kept.size());
  for (size_t t = 0; t < kept.size(); ++t) {
    triangleCopies[t].i1 = static_cast<unsigned>(kept[t].a);
    triangleCopies[t].i2 = static_cast<unsigned>(kept[t].b);
    triangleCopies[t].i3 = static_cast<unsigned>(kept[t].c);
  }
  // vertexCopies is sized only here and never resized afterwards, which keeps the addresses handed
  // out by VertexCopy and by the triangle pointers stable.
  vertexCopies.resize(static_cast<size_t>(nV));
  for (int v = 0; v < nV; ++v)
    vertexCopies[v] = CCVector3(sourceVertices[v].x, sourceVertices[v].y, sourceVertices[v].z);

  // The field is reference-counted: link takes the adapter's hold, and release in the failure path
  // or the destructor drops it. resizeSafe fills one 0 per vertex.
  distanceField = new CCCoreLib::ScalarField("Default");
  distanceField->link();
  // If the constructor throws, the destructor never runs, so the field's hold must be released
  // here before throwing.
  if (!distanceField->resizeSafe(static_cast<size_t>(nV), true, 0) || !RegisterLentMesh(this)) {
    distanceField->release();
    throw std::bad_alloc();
  }
}

// Unregisters before releasing the field, so a registry lookup never finds an adapter whose field
// is gone.
ULVOccGenericMesh::~ULVOccGenericMesh() {
  UnregisterLentMesh(this);
  distanceField->release();
}

// Counts kept triangles only, so dropped triangles are invisible to CCCoreLib.
unsigned ULVOccGenericMesh::size() const { return static_cast<unsigned>(triangleCopies.size()); }

// Uses a local triangle, so this leaves dummyTriangle and triangleIterator untouched.
void ULVOccGenericMesh::forEach(genericTriangleAction action) {
  CCCoreLib::SimpleRefTriangle triangle;
  for (const CCCoreLib::VerticesIndexes& t : triangleCopies) {
    triangle.A = &vertexCopies[t.i1];
    triangle.B = &vertexCopies[t.i2];
    triangle.C = &vertexCopies[t.i3];
    action(triangle);
  }
}

// The box covers every vertex copy, including vertices that no kept triangle uses.
void ULVOccGenericMesh::getBoundingBox(CCVector3& bbMin, CCVector3& bbMax) {
  if (vertexCopies.empty()) {
    bbMin = bbMax = CCVector3(0, 0, 0);
    return;
  }
  bbMin = bbMax = vertexCopies.front();
  for (const CCVector3& p : vertexCopies) {
    bbMin.x = std::min(bbMin.x, p.x);
    bbMin.y = std::min(bbMin.y, p.y);
    bbMin.z = std::min(bbMin.z, p.z);
    bbMax.x = std::max(bbMax.x, p.x);
    bbMax.y = std::max(bbMax.y, p.y);
    bbMax.z = std::max(bbMax.z, p.z);
  }
}

void ULVOccGenericMesh::placeIteratorAtBeginning() { triangleIterator = 0; }

// Post-increment: the first call after placeIteratorAtBeginning returns triangle 0.
CCCoreLib::GenericTriangle* ULVOccGenericMesh::_getNextTriangle() {
  if (triangleIterator >= size()) return nullptr;
  return _getTriangle(triangleIterator++);
}

// Returns the shared dummyTriangle, so the pointer's corners change on the next call to this
// method or to _getNextTriangle.
CCCoreLib::GenericTriangle* ULVOccGenericMesh::_getTriangle(unsigned triangleIndex) {
  if (triangleIndex >= size()) return nullptr;
  const CCCoreLib::VerticesIndexes& t = triangleCopies[triangleIndex];
  dummyTriangle.A = &vertexCopies[t.i1];
  dummyTriangle.B = &vertexCopies[t.i2];
  dummyTriangle.C = &vertexCopies[t.i3];
  return &dummyTriangle;
}

CCCoreLib::VerticesIndexes* ULVOccGenericMesh::getTriangleVertIndexes(unsigned triangleIndex) {
  return triangleIndex < size() ? &triangleCopies[triangleIndex] : nullptr;
}

// An out-of-range index leaves A, B and C as the caller passed them.
void ULVOccGenericMesh::getTriangleVertices(unsigned triangleIndex, CCVector3& A, CCVector3& B,
                                            CCVector3& C) const {
  if (triangleIndex >= size()) return;
  const CCCoreLib::VerticesIndexes& t = triangleCopies[triangleIndex];
  A = vertexCopies[t.i1];
  B = vertexCopies[t.i2];
  C = vertexCopies[t.i3];
}

CCCoreLib::VerticesIndexes* ULVOccGenericMesh::getNextTriangleVertIndexes() {
  if (triangleIterator >= size()) return nullptr;
  return getTriangleVertIndexes(triangleIterator++);
}

// Copies min(n, vertexCopies.size()) positions: if an edit removed vertices, the trailing copies
// keep their old positions, and extra vertices are ignored. Triangle copies are never refreshed.
void ULVOccGenericMesh::RefreshVertexCopies() {
  int n = 0;
  const Point3f* vertices = GetVertexBuffer(&n);
  if (!vertices || n <= 0) return;
  const size_t count = std::min(static_cast<size_t>(n), vertexCopies.size());
  for (size_t v = 0; v < count; ++v) vertexCopies[v] = CCVector3(vertices[v].x, vertices[v].y, vertices[v].z);
}

}  // namespace ulvo
