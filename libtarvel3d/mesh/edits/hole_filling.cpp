#include "mesh/edits/hole_filling.h"

#include <algorithm>
#include <new>
#include <set>
#include <vector>

#include "guarded_call.h"
#include "mesh/edits/abnormal_triangles.h"
#include "mesh/edits/boundary_loops.h"
#include "mesh/edits/vertex_fan_refresh.h"
#include "mesh/mesh_rebuild.h"
#include "mesh/triangle_mesh_context.h"
#include "tarvel3d/mesh_edits.h"

namespace {

// A loop as the same loop traced from any of its vertices: rotated to start
// at its smallest vertex.
std::vector<int> CanonicalLoop(const std::vector<int>& loop) {
  std::vector<int> canonical(loop);
  std::rotate(canonical.begin(), std::min_element(canonical.begin(), canonical.end()), canonical.end());
  return canonical;
}

// A label, normal or fan refresh the memory ran short for would leave the
// next hole traced on wrong labels: the fill stops there, as it does when
// a growth or a query fails.
const unsigned char* LabelsOrShortage(TriangleMesh* mesh) {
  const unsigned char* labels = mesh->LabelBoundaryVertex();
  int vertexCount = 0;
  mesh->GetVertexBuffer(&vertexCount);
  if (labels == nullptr && vertexCount > 0) throw std::bad_alloc();
  return labels;
}

void NormalsOrShortage(TriangleMesh* mesh) {
  int vertexCount = 0;
  mesh->GetVertexBuffer(&vertexCount);
  if (mesh->GenerateNormal() == nullptr && vertexCount > 0) throw std::bad_alloc();
}

void RefreshOrShortage(VertexFanRefresher* refresher, const std::vector<int>& vertices, bool labels,
                       bool normals) {
  if (!refresher->Refresh(vertices, labels, normals)) throw std::bad_alloc();
}

// One pass: traces from every boundary vertex below originalVertices in
// ascending order and fills the loops of acceptable length; returns the
// number of triangles added. The loops given up are added to givenUp; a
// repeated pass does not try them again.
//
// After each filled hole the labels and normals must read as if the whole
// mesh had been relabelled and renormalised. Only the filled loop's vertices
// and the hole's new vertices get new triangles, so once the arrays are
// exact, refreshing those vertices keeps them exact; the first refresh that
// falls due covers the whole mesh, because arrays the mesh came with (or the
// previous pass left) may be out of date.
int FillBoundaryPass(TriangleMesh* mesh, int maxLoopVertices, const HoleFilledObserver& observer,
                     int originalVertices, bool repeated, std::set<std::vector<int>>* givenUp) {
  bool labelsExact = false;
  if (mesh->GetBoundaryBuffer() == nullptr) {
    // Only a mesh without vertices has no labels to give.
    if (LabelsOrShortage(mesh) == nullptr) return 0;
    labelsExact = true;
  }
  bool normalsExact = false;
  // Vertices whose fans changed while no normal regeneration was due.
  std::vector<int> staleNormals;

  BoundaryLoopTracer tracer(mesh);
  VertexFanRefresher refresher(mesh);
  std::vector<int> loop;
  std::vector<int> touched;
  int added = 0;
  // Vertices inserted by filling never start a loop.
  for (int v = 0; v < originalVertices; ++v) {
    if (mesh->GetBoundaryBuffer()[v] == 0) continue;
    if (!tracer.TraceFillable(v, maxLoopVertices, &loop)) continue;
    if (repeated && givenUp->count(CanonicalLoop(loop)) != 0) {
      tracer.GiveUp(loop);
      continue;
    }
    const int m = static_cast<int>(loop.size());
    const HoleTriangulation hole = TriangulateHoleLoop(mesh, loop.data(), m, true, DefaultHoleFillLimits(m));
    if (hole.outOfMemory) throw std::bad_alloc();
    touched = loop;
    for (int k = 0; k < hole.newVertices; ++k) touched.push_back(hole.firstNewVertex + k);
    if (hole.triangles > 0) {
      tracer.Forget();
      added += hole.triangles;
    } else {
      // The mesh is as it was, so the same loop would only be met again from
      // its other vertices.
      tracer.GiveUp(loop);
      givenUp->insert(CanonicalLoop(loop));
    }

    if (!labelsExact) {
      LabelsOrShortage(mesh);
      labelsExact = true;
    } else if (hole.triangles > 0) {
      RefreshOrShortage(&refresher, touched, true, false);
    }

    if (hole.triangles > 0 && mesh->GetNormalBuffer() != nullptr) {
      if (hole.newVertices == 0) {
        if (normalsExact) staleNormals.insert(staleNormals.end(), loop.begin(), loop.end());
      } else if (normalsExact) {
        staleNormals.insert(staleNormals.end(), touched.begin(), touched.end());
        RefreshOrShortage(&refresher, staleNormals, false, true);
        staleNormals.clear();
      } else {
        NormalsOrShortage(mesh);
        normalsExact = true;
      }
    }
    if (observer) observer(loop, hole);
  }
  return added;
}

}  // namespace

// One pass from every original boundary vertex can leave loops open: where
// holes touch at a vertex, a walk leaves it by its first boundary edge only,
// and the loops behind the other edges may have had all their vertices
// walked already. The pass is repeated until it fills nothing; each repeat
// closes at least one loop, so the boundary shrinks every time.
int FillBoundaryLoops(TriangleMesh* mesh, int maxLoopVertices, const HoleFilledObserver& observer) {
  int originalVertices = 0;
  mesh->GetVertexBuffer(&originalVertices);
  std::set<std::vector<int>> givenUp;
  int added = FillBoundaryPass(mesh, maxLoopVertices, observer, originalVertices, false, &givenUp);
  // A mesh that cannot be labelled has nothing traced and is left as it is.
  if (mesh->GetBoundaryBuffer() == nullptr) return 0;
  for (int filled = added; filled > 0;) {
    filled = FillBoundaryPass(mesh, maxLoopVertices, observer, originalVertices, true, &givenUp);
    added += filled;
  }
  LabelsOrShortage(mesh);
  NormalsOrShortage(mesh);
  return added;
}

int FillBoundaryLoops(TriangleMesh* mesh, int maxLoopVertices) {
  return FillBoundaryLoops(mesh, maxLoopVertices, {});
}

namespace {

// Puts the mesh back as it was before a fill that failed. A fill appends
// vertices and triangles and rewrites labels and normals; its clean-up
// deletes appended triangles only (the others keep their places) and
// removes vertices last, in one step that fails whole. So cutting the
// counts back gives the old mesh; its labels and normals are then made
// afresh (the normals need no memory, labels that find none are dropped
// and made at their next use).
void TakeBackFill(TriangleMesh* mesh, int vertexCount, int triangleCount) {
  mesh->SetTriangleNumber(triangleCount);
  mesh->SetVertexNumber(vertexCount);
  if (mesh->GetNormalBuffer() != nullptr) mesh->GenerateNormal();
  TriangleMeshContext* record = MeshRecord(mesh->GetContext());
  if (record->boundaryLabels != nullptr && mesh->LabelBoundaryVertex() == nullptr) {
    ReleaseMeshArray(record->boundaryLabels);
  }
}

// The fill and the clean-up of its patches; throws (std::bad_alloc when
// memory runs short) with the mesh as it was.
int FillAndCleanUp(TriangleMesh* mesh, int maxLoopVertices) {
  int vertexCount = 0;
  int triangleCount = 0;
  mesh->GetVertexBuffer(&vertexCount);
  mesh->GetTriangleBuffer(&triangleCount);
  try {
    const int added = FillBoundaryLoops(mesh, maxLoopVertices);
    // A fill only adds: the clean-up looks at the patches alone, so no
    // triangle the mesh had is ever taken, and a fill that keeps no patch
    // leaves the mesh as it was (no rebuild drops its texture coordinates).
    if (added == 0) return kFillHoleNothingFilled;
    const int deleted = DeleteAbnormalTriangles(mesh, triangleCount);
    if (deleted < 0) throw std::bad_alloc();
    if (deleted == added) return kFillHoleNothingFilled;
  } catch (...) {
    TakeBackFill(mesh, vertexCount, triangleCount);
    throw;
  }
  // A rebuild that finds no memory leaves the filled mesh whole, only not
  // compacted.
  RebuildMeshContext(&mesh);
  return kFillHoleFilled;
}

}  // namespace

int KZE_FillHoles(TriangleMesh* mesh, int maxLoopVertices) {
  if (mesh == nullptr) return kFillHoleNothingFilled;
  return ulvo::GuardedCall("KZE_ObjectFillHole", static_cast<int>(kFillHoleOutOfMemory),
                           [&] { return FillAndCleanUp(mesh, maxLoopVertices); });
}

bool KZE_ObjectFillHole(TriangleMesh* mesh, int maxLoopVertices) {
  return KZE_FillHoles(mesh, maxLoopVertices) == kFillHoleFilled;
}
