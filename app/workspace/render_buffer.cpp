// Render buffers: the per-corner display copy of the mesh slots.
#include "workspace/render_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iostream>
#include <new>
#include <string>

#include "tarvel3d.h"
#include "workspace/edit_texts.h"

RenderBuffer renderBuffers[kMeshSlots] = {};

namespace {

// Builds so far: each build's revision (main thread only).
unsigned buildCount = 0;

// Corner colour of a mesh without colours.
constexpr unsigned char kPlainGrey = 128;

// Room for this many more triangles than asked is kept when the arrays
// grow (one part in kGrowthSlack), so filling a few holes does not move
// them.
constexpr int kGrowthSlack = 16;

// Writing into fresh memory costs a page fault per page, more than the copy
// into it (the rebuild after an edit of a 1M-triangle mesh spent most of its
// time there). So a rebuild keeps the arrays while they have room, and large
// arrays ask for 2 MB pages (transparent huge pages on request): one fault
// per 2 MB instead of 512 over the whole 2 MB stretches they span; a kernel
// that does not offer them ignores the request.
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

void AskForHugePages(void* block, std::size_t bytes) {
  const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t end = (start + bytes) / page * page;
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

template <typename T>
void FreeArray(T*& array) {
  delete[] array;
  array = nullptr;
}

template <typename T>
bool AllocateArray(T*& array, std::size_t count) {
  FreeArray(array);
  array = new (std::nothrow) T[count];
  if (array != nullptr && count * sizeof(T) >= kHugePageBytes) AskForHugePages(array, count * sizeof(T));
  return array != nullptr;
}

// Gives the five arrays room for n > 0 triangles, keeping them when they
// have it already (their old contents are not kept); false (with the buffer
// emptied) when memory is short.
bool ReserveArrays(RenderBuffer* rb, int n) {
  if (n <= rb->capacity) {
    return true;
  }
  const std::size_t triangles = static_cast<std::size_t>(n) + static_cast<std::size_t>(n / kGrowthSlack);
  if (AllocateArray(rb->indices, 3 * triangles) && AllocateArray(rb->positions, 9 * triangles) &&
      AllocateArray(rb->normals, 9 * triangles) && AllocateArray(rb->colours, 9 * triangles) &&
      AllocateArray(rb->selected, triangles)) {
    rb->capacity = static_cast<int>(std::min<std::size_t>(triangles, INT_MAX));
    return true;
  }
  FreeRenderBuffer(rb);
  return false;
}

void CopyPoint(const Point3f& p, float* out) {
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

void CopyColour(const ColorRGB* colours, int v, unsigned char* out) {
  if (colours != nullptr) {
    out[0] = colours[v].r;
    out[1] = colours[v].g;
    out[2] = colours[v].b;
  } else {
    out[0] = out[1] = out[2] = kPlainGrey;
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
  rb->capacity = 0;
  rb->revision = 0;
}

namespace {

// The index of the first triangle with a corner outside the vertexCount
// vertices, or -1 when every corner names one.
int FirstStrayTriangle(const Index3i* triangles, int n, int vertexCount) {
  for (int t = 0; t < n; ++t) {
    const Index3i& f = triangles[t];
    if (f.a < 0 || f.b < 0 || f.c < 0 || f.a >= vertexCount || f.b >= vertexCount || f.c >= vertexCount) {
      return t;
    }
  }
  return -1;
}

// Why the n triangles cannot be drawn, or empty when they can: normals for
// them, corners inside the mesh, and room in out.
std::string DrawingFailure(const Index3i* triangles, int n, int vertexCount, const Point3f* normals,
                           RenderBuffer* out) {
  if (normals != nullptr) {
    const int stray = FirstStrayTriangle(triangles, n, vertexCount);
    if (stray >= 0) {
      std::cout << "Render buffer: triangle " << stray << " names a vertex outside the mesh, slot not drawn"
                << std::endl;
      return edit_texts::kNotDrawnStrayLead + std::to_string(stray) + edit_texts::kNotDrawnStrayTail;
    }
    if (ReserveArrays(out, n)) return {};
  }
  std::cout << "Render buffer of " << n << " triangles: out of memory, slot not drawn" << std::endl;
  return edit_texts::kNotDrawnMemoryLead + std::to_string(n) + edit_texts::kNotDrawnMemoryTail;
}

}  // namespace

bool BuildRenderBuffer(TriangleMesh* mesh, RenderBuffer* out, std::string* why) {
  int n = 0;
  int vertexCount = 0;
  Index3i* triangles = GetTriangleBuffer(mesh, &n);
  Point3f* vertices = GetVertexBuffer(mesh, &vertexCount);
  if (triangles == nullptr || vertices == nullptr || n <= 0 || vertexCount <= 0) {
    FreeRenderBuffer(out);
    return true;
  }
  Point3f* normals = GetNormalBuffer(mesh);
  if (normals == nullptr) {
    normals = GenerateNormal(mesh);
  }
  const std::string failure = DrawingFailure(triangles, n, vertexCount, normals, out);
  if (!failure.empty()) {
    FreeRenderBuffer(out);
    if (why != nullptr) *why = failure;
    return false;
  }
  out->triangleCount = n;
  out->revision = ++buildCount;
  // The mesh's arrays are read in place: one library call per corner cost
  // as much as the copy itself.
  const ColorRGB* colours = GetColorBuffer(mesh);
  for (int t = 0; t < n; ++t) {
    const int corners[3] = {triangles[t].a, triangles[t].b, triangles[t].c};
    for (int c = 0; c < 3; ++c) {
      const int v = corners[c];
      const std::size_t at = 9 * static_cast<std::size_t>(t) + 3 * c;
      out->indices[3 * static_cast<std::size_t>(t) + c] = v;
      CopyPoint(vertices[v], &out->positions[at]);
      CopyPoint(normals[v], &out->normals[at]);
      CopyColour(colours, v, &out->colours[at]);
    }
    out->selected[t] = 0;
  }
  return true;
}

void ReplaceSlotDisplay(int slot, RenderBuffer* built) {
  FreeRenderBuffer(&renderBuffers[slot]);
  renderBuffers[slot] = *built;
  *built = RenderBuffer{};
}

bool BuildSlotDisplay(int slot, TriangleMesh* mesh, std::string* why) {
  RenderBuffer built{};
  if (!BuildRenderBuffer(mesh, &built, why)) return false;
  ReplaceSlotDisplay(slot, &built);
  return true;
}

void ReleaseSlotDisplay(int slot) {
  if (slot >= 0 && slot < kMeshSlots && renderBuffers[slot].triangleCount != 0) {
    FreeRenderBuffer(&renderBuffers[slot]);
  }
}
