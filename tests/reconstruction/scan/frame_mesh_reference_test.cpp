// The frame meshing of real turntable frames, bit for bit against plain
// implementations of each step: the literal grid triangulation, a compaction
// by a used-point list, and the clean-up with border rings and piece walks
// written out from the mesh's labels and triangle walks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "mesh/edits/smoothing.h"
#include "reconstruction/scan/frame_meshing.h"
#include "support/allocation_failure.h"
#include "tarvel3d/triangle_mesh.h"
#include "turntable_renderer.h"

namespace {

// TriangulatePointGrid takes these bounds as given, while ReferenceTriangulation turns them into
// the open depth window 100 to 900 (kDepthMin / 2 and kDepthMax * 2).
constexpr int kDepthMin = 200, kDepthMax = 450;  // the QS10's middle window
// A piece is dropped when its walk count, which is its triangles plus one, is below this limit, so
// a piece needs at least 2499 triangles to stay.
constexpr int kPieceLimit = 2500;

// Mirrors x of every grid point in place, then walks the cells row by row. Corners a (top left), b
// (right of a), cc (below a) and d (below b) give up to two triangles: (cc, b, a) and (b, cc, d).
// Each triangle needs all three corners inside the depth window and both of its edges through b
// within 20 mm in depth. The function returns the number of triangles written.
int ReferenceTriangulation(std::vector<float>* points, int w, int h, std::vector<Index3i>* out) {
  std::vector<float>& p = *points;
  // Mirroring comes first and only touches x, so the depth tests below see the same z either way.
  for (int i = 0; i < w * h; ++i) p[3 * i] = -p[3 * i];
  // Integer halving rounds down first, so a minimum of 101 gives 50, not 50.5.
  const float lo = static_cast<float>(kDepthMin / 2), hi = static_cast<float>(kDepthMax * 2);
  // Strict on both sides, so an empty pixel at z = 0 is always outside.
  auto in = [&](int i) { return lo < p[3 * i + 2] && p[3 * i + 2] < hi; };
  auto near = [&](int i, int j) { return std::fabs(p[3 * i + 2] - p[3 * j + 2]) < 20.0f; };
  out->clear();
  for (int r = 0; r + 1 < h; ++r) {
    for (int c = 0; c + 1 < w; ++c) {
      const int a = r * w + c, b = a + 1, cc = a + w, d = cc + 1;
      // The a-cc edge is never compared, so a 20 mm step between a and cc alone keeps this
      // triangle.
      if (in(a) && in(b) && in(cc) && near(a, b) && near(b, cc)) out->push_back({cc, b, a});
      // Likewise the d-cc edge is never compared.
      if (in(b) && in(cc) && in(d) && near(d, b) && near(b, cc)) out->push_back({b, cc, d});
    }
  }
  return static_cast<int>(out->size());
}

// Keeps the used points in order; returns their number.
int ReferenceCompaction(std::vector<float>* points, std::vector<unsigned char>* colours,
                        std::vector<Index3i>* triangles) {
  const int n = static_cast<int>(points->size() / 3);
  std::vector<int> newIndex(n, -1);
  // Used points are marked 0 and unused ones stay -1, so a point shared by several triangles is
  // marked only once.
  for (const Index3i& t : *triangles) newIndex[t.a] = newIndex[t.b] = newIndex[t.c] = 0;
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    if (newIndex[i] < 0) continue;
    // kept never exceeds i, so data only moves down into slots that have already been read.
    newIndex[i] = kept;
    std::memmove(&(*points)[3 * kept], &(*points)[3 * i], 3 * sizeof(float));
    // colours must hold 3 bytes per point here, because this step has no null case.
    std::memmove(&(*colours)[3 * kept], &(*colours)[3 * i], 3);
    ++kept;
  }
  // Example: a single triangle {9, 5, 6} keeps points 5, 6 and 9 as 0, 1 and 2, and the triangle
  // becomes {2, 0, 1}.
  for (Index3i& t : *triangles) t = {newIndex[t.a], newIndex[t.b], newIndex[t.c]};
  return kept;
}

// The clean-up as a sequence of the mesh's own edits.
std::unique_ptr<TriangleMesh> ReferenceCleanUp(const std::vector<float>& points,
                                               const std::vector<unsigned char>& colours, int n,
                                               const std::vector<Index3i>& triangles, int averaging,
                                               int erosion, int* isolated) {
  auto mesh = std::make_unique<TriangleMesh>();
  const int t = static_cast<int>(triangles.size());
  // The copies treat each Point3f as three floats and each ColorRGB as three bytes of the flat
  // vectors.
  std::memcpy(mesh->NewVertexBuffer(n), points.data(), sizeof(Point3f) * n);
  std::memcpy(mesh->NewTriangleBuffer(t), triangles.data(), sizeof(Index3i) * t);
  std::memcpy(mesh->NewColorBuffer(), colours.data(), sizeof(ColorRGB) * n);
  mesh->SetVertexNumber(n);
  mesh->SetTriangleNumber(t);
  // Normals exist before averaging, and the facing test below reads the normal buffer as it stands
  // after the passes.
  mesh->GenerateNormal();
  for (int pass = 0; pass < averaging; ++pass) AverageMeshVertices(mesh.get(), nullptr, nullptr);
  std::vector<int> away;
  for (int i = 0; i < n; ++i) {
    // A point whose normal z is not below -0.1 is taken as facing away and deleted.
    if (mesh->GetNormalBuffer()[i].z > -0.1) away.push_back(i);
  }
  if (!away.empty()) mesh->DeletePoints(away.data(), static_cast<int>(away.size()));
  for (int pass = 0; pass < erosion; ++pass) {
    // Each pass reuses border labels the mesh already holds, or labels anew, and erosion ends if
    // no labels can be had.
    const unsigned char* labels = mesh->GetBoundaryBuffer();
    if (labels == nullptr) labels = mesh->LabelBoundaryVertex();
    if (labels == nullptr) break;
    int count = 0;
    const Index3i* tris = mesh->GetTriangleBuffer(&count);
    std::vector<int> ring;
    for (int i = 0; i < count; ++i) {
      // Any triangle touching a border vertex joins the ring, and vertices are left in place.
      if (labels[tris[i].a] || labels[tris[i].b] || labels[tris[i].c]) ring.push_back(i);
    }
    if (!ring.empty()) mesh->DeleteTriangles(ring.data(), static_cast<int>(ring.size()));
  }
  int count = 0;
  // The triangle count is re-read because the point deletion and erosion have changed it.
  mesh->GetTriangleBuffer(&count);
  std::vector<int> walkCount(count, 0);
  std::vector<int> doomed;
  for (int start = 0; start < count; ++start) {
    // A triangle already reached by an earlier walk carries its piece's count, so each piece is
    // walked once.
    if (walkCount[start] != 0) continue;
    std::vector<int> walk;
    mesh->SearchBegin(start);
    for (int tri = mesh->SearchNext(); tri >= 0; tri = mesh->SearchNext()) walk.push_back(tri);
    mesh->SearchEnd();
    // A walk of 2499 triangles gives each of them the count 2500, which reaches kPieceLimit.
    for (int tri : walk) walkCount[tri] = static_cast<int>(walk.size()) + 1;
  }
  for (int i = 0; i < count; ++i) {
    if (walkCount[i] < kPieceLimit) doomed.push_back(i);
  }
  if (!doomed.empty()) {
    mesh->DeleteTriangles(doomed.data(), static_cast<int>(doomed.size()));
    // The number this call returns is discarded, so points freed by the piece removal are left out
    // of *isolated.
    mesh->RemoveIsolatedPoints();
  }
  *isolated = mesh->RemoveIsolatedPoints();
  mesh->GenerateNormal();
  return mesh;
}

template <typename T>
bool SameBytes(const T* a, const T* b, int count) {
  // With count 0 the pointers are never read, so empty or null buffers compare equal.
  return count == 0 || std::memcmp(a, b, sizeof(T) * count) == 0;
}

// Meshes a grid with the pipeline's functions and with the plain steps and
// expects the same bytes; returns the number of triangles the frame keeps.
int ExpectSameAsReference(std::vector<float> points, std::vector<unsigned char> colours, int w, int h,
                          int averaging, int erosion) {
  // Both the reference and the pipeline start from copies of the same grid.
  std::vector<float> refPoints = points;
  std::vector<unsigned char> refColours = colours;
  std::vector<Index3i> refTriangles;
  const int refT = ReferenceTriangulation(&refPoints, w, h, &refTriangles);
  // The buffer holds the most triangles a grid can give, two per cell.
  std::vector<Index3i> triangles(2 * (w - 1) * (h - 1));
  const int t = TriangulatePointGrid(points.data(), triangles.data(), w, h, kDepthMin, kDepthMax);
  EXPECT_EQ(t, refT);
  EXPECT_TRUE(SameBytes(points.data(), refPoints.data(), 3 * w * h));  // mirrored alike
  // Only the shared prefix is compared, so differing counts still report differing triangles.
  EXPECT_TRUE(SameBytes(triangles.data(), refTriangles.data(), std::min(t, refT)));
  // Later stages would index different triangles, so the comparison stops here and -1 makes the
  // caller's check fail.
  if (t != refT) return -1;

  const int refN = ReferenceCompaction(&refPoints, &refColours, &refTriangles);
  std::vector<int> indexMap(w * h);
  int n = w * h;
  // n goes in as the grid size and comes out as the kept point count.
  CompactGridMesh(indexMap.data(), &n, points.data(), colours.data(), t, triangles.data());
  EXPECT_EQ(n, refN);
  if (n != refN) return -1;
  EXPECT_TRUE(SameBytes(points.data(), refPoints.data(), 3 * n));
  EXPECT_TRUE(SameBytes(colours.data(), refColours.data(), 3 * n));
  EXPECT_TRUE(SameBytes(triangles.data(), refTriangles.data(), t));

  int refIsolated = 0;
  const std::unique_ptr<TriangleMesh> ref =
      ReferenceCleanUp(refPoints, refColours, refN, refTriangles, averaging, erosion, &refIsolated);
  int rv = 0, rt = 0;
  const Point3f* rVertices = ref->GetVertexBuffer(&rv);
  const Index3i* rTriangles = ref->GetTriangleBuffer(&rt);
  int isolated = 0;
  const std::unique_ptr<TriangleMesh> mesh =
      BuildFrameMesh(points.data(), colours.data(), n, triangles.data(), t, averaging, erosion, &isolated);
  EXPECT_EQ(isolated, refIsolated);
  int nv = 0, nt = 0;
  const Point3f* v = mesh->GetVertexBuffer(&nv);
  const Index3i* tri = mesh->GetTriangleBuffer(&nt);
  EXPECT_EQ(nv, rv);
  EXPECT_EQ(nt, rt);
  // With differing sizes the buffers can't be compared byte for byte.
  if (nv != rv || nt != rt) return -1;
  EXPECT_TRUE(SameBytes(v, rVertices, nv));
  EXPECT_TRUE(SameBytes(tri, rTriangles, nt));
  EXPECT_TRUE(SameBytes(mesh->GetNormalBuffer(), ref->GetNormalBuffer(), nv));
  EXPECT_TRUE(SameBytes(mesh->GetColorBuffer(), ref->GetColorBuffer(), nv));
  // The reference's triangle count after clean-up.
  return rt;
}

// frame selects the turntable angle, noise adds depth noise and dropouts, and averaging and
// erosion are pass counts.
struct FrameCase {
  int width, height, frame;
  bool noise;
  int averaging, erosion;
};

class FrameMeshReference : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameMeshReference, MatchesThePlainStepsBitForBit) {
  const FrameCase fc = GetParam();
  turntable::TurntableSettings settings;
  settings.width = fc.width;
  settings.height = fc.height;
  settings.intrinsics = turntable::DefaultIntrinsics(fc.width, fc.height);
  if (fc.noise) {
    settings.depthNoiseMm = turntable::kDefaultNoiseMm;
    settings.dropoutRate = turntable::kDefaultDropoutRate;
  }
  const turntable::TurntableRenderer renderer(turntable::BuiltInObject(), settings);
  turntable::Frame frame;
  renderer.Render(fc.frame, &frame);
  std::vector<float> points(3 * fc.width * fc.height);
  turntable::ConvertDepthToCloud(frame.depth.data(), fc.width, fc.height, settings.intrinsics, points.data());
  // Requiring more than 1000 kept triangles shows the frame is not trivial, and a -1 from a
  // mismatch also fails here.
  EXPECT_GT(ExpectSameAsReference(points, frame.colour, fc.width, fc.height, fc.averaging, fc.erosion), 1000);
}

// Frames 0 to 300 turn the handle from the side into view and behind; the
// preset averages 3 times without erosion; other settings exercise the
// border labels kept through the point deletion or made after it.
INSTANTIATE_TEST_SUITE_P(
    TurntableFrames, FrameMeshReference,
    ::testing::Values(FrameCase{640, 480, 0, false, 3, 0}, FrameCase{640, 480, 75, false, 3, 0},
                      FrameCase{640, 480, 150, false, 3, 0}, FrameCase{640, 480, 300, false, 3, 0},
                      FrameCase{640, 480, 40, true, 3, 0}, FrameCase{640, 480, 220, true, 3, 0},
                      FrameCase{640, 480, 150, false, 0, 0}, FrameCase{640, 480, 150, true, 0, 2},
                      FrameCase{640, 480, 75, true, 1, 2}, FrameCase{640, 480, 300, false, 2, 1},
                      FrameCase{1280, 720, 100, false, 3, 0}, FrameCase{1280, 720, 250, true, 3, 1}));

}  // namespace

namespace {

// Flat patches facing the camera, 26 x 51 points (2500 triangles) with some
// corners left out: one corner leaves 2499 triangles (walk count 2500, kept),
// two leave 2498 (walk count 2499, removed).
TEST(FrameMeshPieces, WalkCountAtTheLimitKeepsThePiece) {
  const int w = 160, h = 120;
  std::vector<float> points(3 * w * h, 0.0f);
  std::vector<unsigned char> colours(3 * w * h, 7);
  // Each patch covers 51 rows by 26 columns at depth 300 with 0.6 spacing, which is 50 x 25 cells
  // and 2500 triangles. A dropped corner stays at z = 0, outside the window. The top-left corner
  // is only in the first cell's upper triangle, and the bottom-right corner only in the last
  // cell's lower one.
  auto patch = [&](int row0, int col0, int droppedCorners) {
    for (int r = row0; r < row0 + 51; ++r) {
      for (int c = col0; c < col0 + 26; ++c) {
        const bool topLeft = r == row0 && c == col0, bottomRight = r == row0 + 50 && c == col0 + 25;
        if ((topLeft && droppedCorners >= 1) || (bottomRight && droppedCorners >= 2)) continue;
        float* p = &points[3 * (r * w + c)];
        p[0] = static_cast<float>(c) * 0.6f;
        p[1] = static_cast<float>(h - r) * 0.6f;
        p[2] = 300.0f;
      }
    }
  };
  // The patches sit at columns 2-27, 40-65 and 80-105 so no two touch. The result is 2500 + 2499 =
  // 4999 kept triangles, and the 2498-triangle patch goes.
  patch(2, 2, 0);
  patch(2, 40, 1);
  patch(60, 80, 2);
  for (int averaging : {0, 3}) EXPECT_EQ(ExpectSameAsReference(points, colours, w, h, averaging, 0), 4999);
}

}  // namespace

namespace {

// A mesh that cannot get its arrays ends the frame with std::bad_alloc
// (ScanData drops the frame) instead of writing through a null buffer.
TEST(FrameMeshPieces, MeshWithoutMemoryThrows) {
  const int w = 160, h = 120;
  std::vector<float> points(3 * w * h, 0.0f);
  for (int r = 10; r < 110; ++r) {
    for (int c = 10; c < 150; ++c) {
      float* p = &points[3 * (r * w + c)];
      p[0] = static_cast<float>(c) * 0.6f;
      p[1] = static_cast<float>(h - r) * 0.6f;
      p[2] = 300.0f;
    }
  }
  std::vector<Index3i> triangles(2 * (w - 1) * (h - 1));
  // TriangulatePointGrid mirrors its input in place, so the grid is a copy.
  std::vector<float> grid = points;
  const int t = TriangulatePointGrid(grid.data(), triangles.data(), w, h, kDepthMin, kDepthMax);
  std::vector<int> indexMap(w * h);
  int n = w * h;
  CompactGridMesh(indexMap.data(), &n, grid.data(), nullptr, t, triangles.data());
  {
    // Starting at -1 shows that BuildFrameMesh writes the count.
    int isolated = -1;
    const std::unique_ptr<TriangleMesh> mesh =
        BuildFrameMesh(grid.data(), nullptr, n, triangles.data(), t, 3, 0, &isolated);
    EXPECT_EQ(isolated, 0);
    int kept = 0;
    mesh->GetTriangleBuffer(&kept);
    // With memory available, the single 140 x 100 patch loses no triangles.
    EXPECT_EQ(kept, t);
  }
  FailLargeAllocations fail(1024);
  int isolated = 0;
  EXPECT_THROW(BuildFrameMesh(grid.data(), nullptr, n, triangles.data(), t, 3, 0, &isolated), std::bad_alloc);
}

}  // namespace
