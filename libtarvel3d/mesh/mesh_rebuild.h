#pragma once

// Compaction of a mesh and deletion of selected triangles. Internal to the
// library.
#include "tarvel3d/triangle_mesh.h"

// Compacts *mesh into arrays sized to its counts, keeping vertices, triangles
// and colours, regenerating normals and dropping texture coordinates and
// boundary labels. The handle and its record stay the same. False (mesh
// untouched) when the new arrays cannot be made or mesh is null; an empty
// mesh is compacted like any other.
bool RebuildMeshContext(TriangleMesh** mesh);

// Deletes from meshes[i] the triangles whose byte in selections[i] is
// non-zero, removes isolated vertices, rebuilds the mesh and regenerates its
// normals. Nothing happens when the mesh or its selection is null or nothing
// is selected; the selection array itself is not changed.
void DeleteSelectedTriangles(TriangleMesh** meshes, int i, char** selections);
