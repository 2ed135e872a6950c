#pragma once

class TriangleMesh;

// Meshes that the mesh comparison lends to the application: they stay owned
// by the comparison, so the release and replace paths of the mesh library
// must leave them alone. The comparison registers a mesh for as long as it
// owns it. Safe to call from any thread.

// Marks mesh as lent until UnregisterLentMesh; false when out of memory
// (the mesh is then not protected and must not be lent).
bool RegisterLentMesh(const TriangleMesh* mesh);
// Ends the loan (the owner is about to destroy the mesh).
void UnregisterLentMesh(const TriangleMesh* mesh);
// True when mesh is currently lent; false for null.
bool IsLentMesh(const TriangleMesh* mesh);
