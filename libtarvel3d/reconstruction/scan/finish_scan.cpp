// ulvo::ScannerProcess::FinishScan: the fused surface as a cleaned mesh.
#include <cstdio>
#include <memory>
#include <vector>

#include "guarded_call.h"
#include "mesh/edits/abnormal_triangles.h"
#include "mesh/mesh_rebuild.h"
#include "reconstruction/scan/frame_meshing.h"
#include "reconstruction/scan/scan_state.h"
#include "reconstruction/scan/scanner_process_context.h"
#include "tarvel3d/merger_mt.h"
#include "tarvel3d/mesh_edits.h"
#include "tarvel3d/scanner_process.h"
#include "tarvel3d/triangle_mesh.h"

namespace {

// Room the extraction may fill.
constexpr int kMaxExtractedVertices = 4000000;
// Both caps size the buffers handed to ConstructTriangleMesh and are also passed to it as its
// capacities.
constexpr int kMaxExtractedTriangles = 10000000;
// HC smoothing of the extracted mesh: one pass, more at width 1280.
constexpr float kSmoothAlpha = 0.0f;
constexpr float kSmoothBeta = 0.5f;
constexpr int kHighResolutionWidth = 1280;

// Deletes abnormal triangles and the vertices they leave unused.
void RemoveAbnormalTriangles(TriangleMesh* mesh, int triangleCount) {
  // MarkAbnormalTriangles fills one mark per triangle; a result of zero or less leaves the mesh
  // untouched.
  std::vector<unsigned char> marks(static_cast<size_t>(triangleCount), 0);
  if (MarkAbnormalTriangles(mesh, marks.data()) <= 0) return;
  std::vector<int> marked;
  for (int t = 0; t < triangleCount; ++t) {
    if (marks[t] != 0) marked.push_back(t);
  }
  mesh->DeleteTriangles(marked.data(), static_cast<int>(marked.size()));
  mesh->RemoveIsolatedPoints();
}

}  // namespace

namespace ulvo {

// Returns the extracted, cleaned mesh as an owning pointer for the caller, or nullptr without a
// context or fusion engine; once the guarded call returns, the fusion engine is discarded whether
// or not a mesh came back.
void* ScannerProcess::FinishScan() {
  auto* c = static_cast<ScannerProcessContext*>(context);
  ScanState& state = TheScanState();
  if (c == nullptr || state.fusionEngine == nullptr) return nullptr;
  std::printf("Start ConstructTriangleMesh!!\n");
  TriangleMesh* result = GuardedCall("ScannerProcess::FinishScan", static_cast<TriangleMesh*>(nullptr), [&] {
    // Held in a unique_ptr so the mesh is freed if the lambda leaves early; release at the end
    // hands it out.
    auto mesh = std::make_unique<TriangleMesh>();
    float* vertices = reinterpret_cast<float*>(mesh->NewVertexBuffer(kMaxExtractedVertices));
    int* triangles = reinterpret_cast<int*>(mesh->NewTriangleBuffer(kMaxExtractedTriangles));
    unsigned char* colours = reinterpret_cast<unsigned char*>(mesh->NewColorBuffer());
    int vertexCount = 0, triangleCount = 0;
    // Extraction runs only when all three buffers exist; ok only picks the log line, and when a
    // buffer is missing the counts stay 0, so the later steps see an empty mesh.
    const bool ok =
        vertices != nullptr && triangles != nullptr && colours != nullptr &&
        state.fusionEngine->ConstructTriangleMesh(vertices, colours, kMaxExtractedVertices, &vertexCount,
                                                  triangles, kMaxExtractedTriangles, &triangleCount);
    std::printf(ok ? "ConstructTriangleMesh Finished!!\n" : "ConstructTriangleMesh Fail!!\n");
    mesh->SetVertexNumber(vertexCount);
    mesh->SetTriangleNumber(triangleCount);
    RemoveAbnormalTriangles(mesh.get(), triangleCount);
    TriangleMesh* handle = mesh.get();
    RebuildMeshContext(&handle);
    // For example, width 1280 with extraSmoothingPasses 2 gives 3 passes; any other width gives 1.
    const int passes = 1 + (c->width == kHighResolutionWidth ? c->extraSmoothingPasses : 0);
    for (int pass = 0; pass < passes; ++pass) {
      float shift;
      HC_Laplacian_SmoothMesh(handle, 1, kSmoothAlpha, kSmoothBeta, &shift);
    }
    // Only a positive limit removes small pieces here.
    if (c->minComponentTriangles > 0) RemoveSmallComponents(handle, c->minComponentTriangles);
    return mesh.release();
  });
  DiscardFusionEngine(state);
  return result;
}

}  // namespace ulvo
