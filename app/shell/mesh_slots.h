#pragma once

// The mesh slots of the 3D view (pObj and MeshNum live in libtarvel3d's view
// state): which slots are drawn, and the one way a slot's mesh is released.
// Main thread only.
#include "tarvel3d/view_state.h"

// Whether each slot is drawn and picked. Set for every filled slot by the
// frame compositor's mesh hand-off and by the import and comparison loaders;
// written by the comparison menu; read by the mesh drawing and picking.
extern bool slotVisible[kMeshSlots];

// True when mesh belongs to the comparison (its compared or reference mesh),
// which a slot may show but never releases.
bool IsLentMesh(const TriangleMesh* mesh);

// Releases slot k's mesh unless the comparison lends it, then empties the
// slot (pObj[k] := null). The slot's display is not touched.
void ReleaseSlotMesh(int slot);
