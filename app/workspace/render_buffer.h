#pragma once

// The display copy of each mesh slot: an unindexed copy of the slot's mesh,
// one position, normal and colour per triangle corner and one selection byte
// per triangle, so drawing needs no colour conversions.
// The brush and rectangle selections write the selection bytes; the delete
// and smoothing commands read them. Only BuildRenderBuffer writes the other
// arrays (the drawing keeps a per-vertex copy of them until the revision
// changes). Main thread only.
#include <string>

#include "tarvel3d/triangle_mesh.h"
#include "tarvel3d/view_state.h"

struct RenderBuffer {
  int triangleCount;        // n triangles; 0 = empty (then every array is null)
  int* indices;             // 3n: the mesh's vertex indices of each triangle
  float* positions;         // 9n: x, y, z of corners 0, 1, 2 of each triangle
  float* normals;           // 9n: the corners' vertex normals
  unsigned char* colours;   // 9n: red, green, blue of each corner
  unsigned char* selected;  // n: selection value of each triangle, 0 = not selected
  int capacity;             // triangles the arrays have room for (>= triangleCount)
  unsigned revision;        // new with every build (0 when empty): copies of the arrays know when to refresh
};

// One render buffer per mesh slot; all empty at start.
extern RenderBuffer renderBuffers[kMeshSlots];

// Rebuilds out from mesh: corners in triangle order, the mesh's normals
// (generated into the mesh when it has none), its colours or grey 128 when it
// has none, nothing selected. The arrays out already has are reused when
// they have room (they only grow), so call it without freeing first. A null
// or empty mesh leaves out empty (true: nothing to draw). False, with out
// empty, when the mesh cannot be drawn: no memory for its copy, or a
// triangle naming a vertex outside the mesh (logged); *why (when given) then
// holds the reason for the user's box.
bool BuildRenderBuffer(TriangleMesh* mesh, RenderBuffer* out, std::string* why = nullptr);

// Puts built, the display of a mesh coming into slot made apart from the
// slot's own, in the slot's place; the slot's old arrays are freed and built
// is left empty.
void ReplaceSlotDisplay(int slot, RenderBuffer* built);

// Builds the display of mesh, about to come into slot, apart from the slot's
// own and puts it in its place: a mesh that cannot be drawn (false, the
// reason in *why) leaves the slot's display as it was.
bool BuildSlotDisplay(int slot, TriangleMesh* mesh, std::string* why);

// Frees the arrays of rb and leaves it empty.
void FreeRenderBuffer(RenderBuffer* rb);

// Frees slot k's render buffer when it holds triangles: what the slot's
// display keeps (the shell's DeleteAllMeshes reaches it through the
// workspace operations).
void ReleaseSlotDisplay(int slot);
