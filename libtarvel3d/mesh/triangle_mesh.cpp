/*
 * Public TriangleMesh methods over the private record behind context_: appending vertices and
 * triangles with capacity growth, handing out the record's arrays, replacing arrays wholesale,
 * setting counts, and a coded entry for internal operations. Changes to vertices or triangles mark
 * the vertex-to-triangle table stale, so the next adjacency query rebuilds it; appends and
 * replacements also reset the mark stamp. The arrays handed out belong to the record, and the
 * New...Buffer methods release the arrays they replace.
 */
#include "tarvel3d/triangle_mesh.h"

#include <algorithm>
#include <cstring>

#include "mesh/triangle_mesh_context.h"

namespace {

// InternalControl codes.
enum : unsigned {
  // Codes accepted by InternalControl; for the growth codes arg, when given, points to an int32
  // minimum size.
  kStampRequest = 1,
  kGrowResultBuffer = 2,
  kGrowInnerBuffer = 3,
  kGrowTriangles = 4,
  kGrowVertexArrays = 5,
  kBuildTable = 6,
  kMarkTableStale = 7,
};

// InternalControl's answers; a missing record also answers kAllocationFailed.
constexpr unsigned kDone = 0;
constexpr unsigned kAllocationFailed = 1;

// Minimum size passed to a growth code; 0 (just double) when arg is null.
int64_t MinimumFrom(void* arg) { return arg != nullptr ? *static_cast<int32_t*>(arg) : 0; }

void ForgetDerivedState(TriangleMeshContext* c) {
  MarkTableStale(c);
  // New or replaced arrays may outrun the marks, and -1 makes the next stamp request clear them.
  c->markStamp = -1;
}

// Makes a fresh per-vertex array of vertexCapacity entries in place of the
// old one; the old one stays when memory is short (null result).
template <typename T>
T* RenewVertexArray(TriangleMeshContext* c, T*& array) {
  // With zero capacity nothing is made and the old array stays.
  if (c->vertexCapacity == 0) return nullptr;
  T* fresh = AllocateMeshArray<T>(c->vertexCapacity);
  if (fresh == nullptr) return nullptr;
  // The old contents are not carried over.
  delete[] array;
  array = fresh;
  return fresh;
}

}  // namespace

// context_ is null when even the record could not be allocated.
TriangleMesh::TriangleMesh() : context_(CreateMeshContext()) {}

TriangleMesh::~TriangleMesh() { DestroyMeshContext(MeshRecord(context_)); }

int TriangleMesh::AddPoints(Point3f* points, int n) {
  TriangleMeshContext* c = MeshRecord(context_);
  // A negative n, or no points for a positive n, answers -1 and changes nothing.
  if (c == nullptr || n < 0 || (n > 0 && points == nullptr)) return -1;
  const int first = c->vertexCount;
  // Summed in 64 bits so a huge n cannot wrap around before the capacity check.
  const int64_t needed = static_cast<int64_t>(first) + n;
  if (needed > c->vertexCapacity && !GrowVertexArrays(c, needed)) return -1;
  if (n > 0) std::memcpy(c->vertices + first, points, static_cast<size_t>(n) * sizeof(Point3f));
  c->vertexCount = static_cast<int32_t>(needed);
  ForgetDerivedState(c);
  // Answers the index of the first new vertex: a mesh of 10 vertices given 4 answers 10 and then
  // holds 14.
  return first;
}

int TriangleMesh::AddTriangles(Index3i* tris, int n) {
  TriangleMeshContext* c = MeshRecord(context_);
  // Triangle indices are not checked here; the normal pass skips triangles with a corner out of
  // range.
  if (c == nullptr || n < 0 || (n > 0 && tris == nullptr)) return -1;
  const int first = c->triangleCount;
  const int64_t needed = static_cast<int64_t>(first) + n;
  if (needed > c->triangleCapacity && !GrowTriangleArray(c, needed)) return -1;
  if (n > 0) std::memcpy(c->triangles + first, tris, static_cast<size_t>(n) * sizeof(Index3i));
  c->triangleCount = static_cast<int32_t>(needed);
  ForgetDerivedState(c);
  return first;
}

Point3f* TriangleMesh::GetVertexBuffer(int* count) {
  TriangleMeshContext* c = MeshRecord(context_);
  if (c == nullptr) return nullptr;
  if (count != nullptr) *count = c->vertexCount;
  return c->vertices;
}

Index3i* TriangleMesh::GetTriangleBuffer(int* count) {
  TriangleMeshContext* c = MeshRecord(context_);
  if (c == nullptr) return nullptr;
  if (count != nullptr) *count = c->triangleCount;
  return c->triangles;
}

// Null when the mesh has no normals yet; GenerateNormal or NewNormalBuffer makes them.
Point3f* TriangleMesh::GetNormalBuffer() {
  return context_ != nullptr ? MeshRecord(context_)->normals : nullptr;
}

Point2f* TriangleMesh::GetTexcoordBuffer() {
  return context_ != nullptr ? MeshRecord(context_)->texcoords : nullptr;
}

ColorRGB* TriangleMesh::GetColorBuffer() {
  return context_ != nullptr ? MeshRecord(context_)->colors : nullptr;
}

unsigned char* TriangleMesh::GetBoundaryBuffer() {
  return context_ != nullptr ? MeshRecord(context_)->boundaryLabels : nullptr;
}

void* TriangleMesh::GetContext() { return context_; }

// Only swaps the pointer and answers true; the previous record is neither released nor changed,
// and the destructor destroys whichever record is set last.
bool TriangleMesh::SetContex(void* newContext) {
  context_ = newContext;
  return true;
}

Point3f* TriangleMesh::NewVertexBuffer(int n) {
  TriangleMeshContext* c = MeshRecord(context_);
  if (c == nullptr) return nullptr;
  // A negative n makes AllocateMeshArray answer null, leaving the mesh unchanged.
  Point3f* fresh = AllocateMeshArray<Point3f>(n);
  if (fresh == nullptr) return nullptr;
  // Every per-vertex array must have vertexCapacity entries, so normals, texture coordinates,
  // colours and labels sized for the old capacity are dropped, not kept.
  ReleaseMeshArray(c->vertices);
  ReleaseMeshArray(c->normals);
  ReleaseMeshArray(c->texcoords);
  ReleaseMeshArray(c->colors);
  ReleaseMeshArray(c->boundaryLabels);
  c->vertices = fresh;
  c->vertexCapacity = n;
  c->vertexCount = n;
  ForgetDerivedState(c);
  return fresh;
}

Index3i* TriangleMesh::NewTriangleBuffer(int n) {
  TriangleMeshContext* c = MeshRecord(context_);
  if (c == nullptr) return nullptr;
  Index3i* fresh = AllocateMeshArray<Index3i>(n);
  if (fresh == nullptr) return nullptr;
  // Only the triangle array is replaced; the per-vertex arrays stay.
  ReleaseMeshArray(c->triangles);
  c->triangles = fresh;
  c->triangleCapacity = n;
  c->triangleCount = n;
  ForgetDerivedState(c);
  return fresh;
}

Point3f* TriangleMesh::NewNormalBuffer() {
  TriangleMeshContext* c = MeshRecord(context_);
  return c != nullptr ? RenewVertexArray(c, c->normals) : nullptr;
}

Point2f* TriangleMesh::NewTexcoordBuffer() {
  TriangleMeshContext* c = MeshRecord(context_);
  return c != nullptr ? RenewVertexArray(c, c->texcoords) : nullptr;
}

ColorRGB* TriangleMesh::NewColorBuffer() {
  TriangleMeshContext* c = MeshRecord(context_);
  return c != nullptr ? RenewVertexArray(c, c->colors) : nullptr;
}

// Counts beyond the capacities would let every later pass run off the
// arrays, so they are held to the arrays that exist.
void TriangleMesh::SetVertexNumber(int n) {
  TriangleMeshContext* c = MeshRecord(context_);
  if (c == nullptr) return;
  // With capacity 100, n = 150 stores 100 and n = -3 stores 0; only the table is marked stale, the
  // mark stamp is kept.
  c->vertexCount = std::clamp(n, 0, c->vertexCapacity);
  MarkTableStale(c);
}

void TriangleMesh::SetTriangleNumber(int n) {
  TriangleMeshContext* c = MeshRecord(context_);
  if (c == nullptr) return;
  c->triangleCount = std::clamp(n, 0, c->triangleCapacity);
  MarkTableStale(c);
}

unsigned TriangleMesh::InternalControl(unsigned code, void* arg) {
  TriangleMeshContext* c = MeshRecord(context_);
  if (c == nullptr) return kAllocationFailed;
  bool ok = true;
  switch (code) {
    case kStampRequest:
      ok = RequestMarkStamp(c);
      break;
    case kGrowResultBuffer:
      ok = GrowIntBuffer(c->resultBuffer, c->resultCapacity, MinimumFrom(arg));
      break;
    case kGrowInnerBuffer:
      ok = GrowIntBuffer(c->innerBuffer, c->innerCapacity, MinimumFrom(arg));
      break;
    case kGrowTriangles:
      ok = GrowTriangleArray(c, MinimumFrom(arg));
      break;
    case kGrowVertexArrays:
      ok = GrowVertexArrays(c, MinimumFrom(arg));
      break;
    case kBuildTable:
      ok = BuildVertexTriangleTable(c);
      break;
    case kMarkTableStale:
      MarkTableStale(c);
      break;
    // Unknown codes do nothing and answer kDone.
    default:
      break;
  }
  return ok ? kDone : kAllocationFailed;
}
