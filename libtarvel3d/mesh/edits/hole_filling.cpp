#include "mesh/edits/hole_filling.h"

#include <vector>

#include "guarded_call.h"
#include "mesh/edits/abnormal_triangles.h"
#include "mesh/edits/boundary_loops.h"
#include "mesh/edits/vertex_fan_refresh.h"
#include "mesh/mesh_rebuild.h"
#include "tarvel3d/mesh_edits.h"

// After each filled hole the labels and normals must read as if the whole
// mesh had been relabelled and renormalised. Only the filled loop's vertices
// and the hole's new vertices get new triangles, so once the arrays are
// exact, refreshing those vertices keeps them exact; the first refresh that
// falls due covers the whole mesh, because arrays the mesh came with may be
// out of date.
int FillBoundaryLoops(TriangleMesh* mesh, int maxLoopVertices, const HoleFilledObserver& observer) {
  bool labelsExact = false;
  if (mesh->GetBoundaryBuffer() == nullptr) {
    if (mesh->LabelBoundaryVertex() == nullptr) return 0;
    labelsExact = true;
  }
  bool normalsExact = false;
  // Vertices whose fans changed while no normal regeneration was due.
  std::vector<int> staleNormals;

  int originalVertices = 0;
  mesh->GetVertexBuffer(&originalVertices);
  BoundaryLoopTracer tracer(mesh);
  VertexFanRefresher refresher(mesh);
  std::vector<int> loop;
  std::vector<int> touched;
  int added = 0;
  // Vertices inserted by filling never start a loop.
  for (int v = 0; v < originalVertices; ++v) {
    if (mesh->GetBoundaryBuffer()[v] == 0) continue;
    if (!tracer.TraceFillable(v, maxLoopVertices, &loop)) continue;
    const int m = static_cast<int>(loop.size());
    const HoleTriangulation hole = TriangulateHoleLoop(mesh, loop.data(), m, true, DefaultHoleFillLimits(m));
    touched = loop;
    for (int k = 0; k < hole.newVertices; ++k) touched.push_back(hole.firstNewVertex + k);
    if (hole.triangles > 0) {
      tracer.Forget();
      added += hole.triangles;
    } else {
      // The mesh is as it was, so the same loop would only be met again from
      // its other vertices.
      tracer.GiveUp(loop);
    }

    if (!labelsExact) {
      mesh->LabelBoundaryVertex();
      labelsExact = true;
    } else if (hole.triangles > 0) {
      refresher.Refresh(touched, true, false);
    }

    if (hole.triangles > 0 && mesh->GetNormalBuffer() != nullptr) {
      if (hole.newVertices == 0) {
        if (normalsExact) staleNormals.insert(staleNormals.end(), loop.begin(), loop.end());
      } else if (normalsExact) {
        staleNormals.insert(staleNormals.end(), touched.begin(), touched.end());
        refresher.Refresh(staleNormals, false, true);
        staleNormals.clear();
      } else {
        mesh->GenerateNormal();
        normalsExact = true;
      }
    }
    if (observer) observer(loop, hole);
  }
  mesh->LabelBoundaryVertex();
  mesh->GenerateNormal();
  return added;
}

int FillBoundaryLoops(TriangleMesh* mesh, int maxLoopVertices) {
  return FillBoundaryLoops(mesh, maxLoopVertices, {});
}

bool KZE_ObjectFillHole(TriangleMesh* mesh, int maxLoopVertices) {
  if (mesh == nullptr) return false;
  return ulvo::GuardedCall("KZE_ObjectFillHole", false, [&] {
    const bool filled = FillBoundaryLoops(mesh, maxLoopVertices) != 0;
    // Cleaned and compacted even when nothing was filled.
    DeleteAbnormalTriangles(mesh);
    RebuildMeshContext(&mesh);
    return filled;
  });
}
