// Render buffers: the per-corner display copy of the mesh slots.
#include "workspace/render_buffer.h"

#include <cstdlib>
#include <iostream>

#include "tarvel3d.h"

RenderBuffer renderBuffers[kMeshSlots] = {};

namespace {

// Corner colour of a mesh without colours.
constexpr unsigned char kPlainGrey = 128;

// The arrays live in malloc'ed blocks, resized with realloc: a rebuild after
// an edit keeps the pages the buffer already has (touching fresh memory costs
// far more than the copy into it).
template <typename T>
void FreeArray(T*& array) {
  std::free(array);
  array = nullptr;
}

template <typename T>
bool ResizeArray(T*& array, std::size_t count) {
  T* resized = static_cast<T*>(std::realloc(array, count * sizeof(T)));
  if (resized == nullptr) {
    return false;
  }
  array = resized;
  return true;
}

// Sizes the five arrays for n > 0 triangles; false (with the buffer emptied)
// when memory is short.
bool ResizeArrays(RenderBuffer* rb, int n) {
  const std::size_t triangles = static_cast<std::size_t>(n);
  if (ResizeArray(rb->indices, 3 * triangles) && ResizeArray(rb->positions, 9 * triangles) &&
      ResizeArray(rb->normals, 9 * triangles) && ResizeArray(rb->colours, 9 * triangles) &&
      ResizeArray(rb->selected, triangles)) {
    return true;
  }
  FreeRenderBuffer(rb);
  return false;
}

void CopyCorner(const Point3f* vertices, const Point3f* normals, const ColorRGB* colours, int v,
                float* position, float* normal, unsigned char* colour) {
  GetPoint3fComp(const_cast<Point3f*>(vertices), v, &position[0], &position[1], &position[2]);
  GetPoint3fComp(const_cast<Point3f*>(normals), v, &normal[0], &normal[1], &normal[2]);
  if (colours != nullptr) {
    GetColorRGBComp(const_cast<ColorRGB*>(colours), v, &colour[0], &colour[1], &colour[2]);
  } else {
    colour[0] = colour[1] = colour[2] = kPlainGrey;
  }
}

}  // namespace

void FreeRenderBuffer(RenderBuffer* rb) {
  FreeArray(rb->indices);
  FreeArray(rb->positions);
  FreeArray(rb->normals);
  FreeArray(rb->colours);
  FreeArray(rb->selected);
  rb->triangleCount = 0;
}

namespace {

// True when every corner of the n triangles names one of vertexCount vertices.
bool CornersInMesh(const Index3i* triangles, int n, int vertexCount) {
  for (int t = 0; t < n; ++t) {
    const Index3i& f = triangles[t];
    if (f.a < 0 || f.b < 0 || f.c < 0 || f.a >= vertexCount || f.b >= vertexCount || f.c >= vertexCount) {
      std::cout << "Render buffer: triangle " << t << " names a vertex outside the mesh, slot not drawn"
                << std::endl;
      return false;
    }
  }
  return true;
}

}  // namespace

void BuildRenderBuffer(TriangleMesh* mesh, RenderBuffer* out) {
  int n = 0;
  int vertexCount = 0;
  Index3i* triangles = GetTriangleBuffer(mesh, &n);
  Point3f* vertices = GetVertexBuffer(mesh, &vertexCount);
  Point3f* normals = nullptr;
  if (triangles != nullptr && vertices != nullptr && n > 0 && vertexCount > 0) {
    normals = GetNormalBuffer(mesh);
    if (normals == nullptr) {
      normals = GenerateNormal(mesh);
    }
  }
  if (normals == nullptr || !CornersInMesh(triangles, n, vertexCount)) {
    FreeRenderBuffer(out);
    return;
  }
  if (out->triangleCount != n && !ResizeArrays(out, n)) {
    std::cout << "Render buffer of " << n << " triangles: out of memory, slot not drawn" << std::endl;
    return;
  }
  out->triangleCount = n;
  const ColorRGB* colours = GetColorBuffer(mesh);
  for (int t = 0; t < n; ++t) {
    int corners[3];
    GetIndex3iComp(triangles, t, &corners[0], &corners[1], &corners[2]);
    for (int c = 0; c < 3; ++c) {
      out->indices[3 * t + c] = corners[c];
      const std::size_t at = 9 * static_cast<std::size_t>(t) + 3 * c;
      CopyCorner(vertices, normals, colours, corners[c], &out->positions[at], &out->normals[at],
                 &out->colours[at]);
    }
    out->selected[t] = 0;
  }
}

void ReleaseSlotDisplay(int slot) {
  if (slot >= 0 && slot < kMeshSlots && renderBuffers[slot].triangleCount != 0) {
    FreeRenderBuffer(&renderBuffers[slot]);
  }
}
