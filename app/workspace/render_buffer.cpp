// Render buffers: the per-corner display copy of the mesh slots.
#include "workspace/render_buffer.h"

#include <iostream>
#include <new>

#include "tarvel3d.h"

RenderBuffer renderBuffers[kMeshSlots] = {};

namespace {

// Corner colour of a mesh without colours.
constexpr unsigned char kPlainGrey = 128;

template <typename T>
void FreeArray(T*& array) {
  delete[] array;
  array = nullptr;
}

// Allocates the five arrays for n triangles; false (with nothing allocated)
// when memory is short.
bool AllocateArrays(RenderBuffer* rb, int n) {
  const std::size_t triangles = static_cast<std::size_t>(n);
  rb->indices = new (std::nothrow) int[3 * triangles];
  rb->positions = new (std::nothrow) float[9 * triangles];
  rb->normals = new (std::nothrow) float[9 * triangles];
  rb->colours = new (std::nothrow) unsigned char[9 * triangles];
  rb->selected = new (std::nothrow) unsigned char[triangles];
  if (rb->indices && rb->positions && rb->normals && rb->colours && rb->selected) {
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

void BuildRenderBuffer(TriangleMesh* mesh, RenderBuffer* out) {
  FreeRenderBuffer(out);
  int n = 0;
  int vertexCount = 0;
  Index3i* triangles = GetTriangleBuffer(mesh, &n);
  Point3f* vertices = GetVertexBuffer(mesh, &vertexCount);
  if (triangles == nullptr || vertices == nullptr || n <= 0 || vertexCount <= 0) {
    return;
  }
  Point3f* normals = GetNormalBuffer(mesh);
  if (normals == nullptr) {
    normals = GenerateNormal(mesh);
  }
  const ColorRGB* colours = GetColorBuffer(mesh);
  for (int t = 0; t < n; ++t) {
    const Index3i& f = triangles[t];
    if (f.a < 0 || f.b < 0 || f.c < 0 || f.a >= vertexCount || f.b >= vertexCount || f.c >= vertexCount) {
      std::cout << "Render buffer: triangle " << t << " names a vertex outside the mesh, slot not drawn"
                << std::endl;
      return;
    }
  }
  if (normals == nullptr || !AllocateArrays(out, n)) {
    std::cout << "Render buffer of " << n << " triangles: out of memory, slot not drawn" << std::endl;
    return;
  }
  out->triangleCount = n;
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
