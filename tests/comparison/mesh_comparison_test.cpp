// The comparison's state: loading and lending the meshes, anchors, reset,
// shared handles and the point-pair alignment of the compared mesh.
#include "tarvel3d/mesh_comparison.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "comparison/comparison_loading.h"
#include "mesh/lent_meshes.h"
#include "support/allocation_failure.h"
#include "support/message_box_capture.h"
#include "tarvel3d/mesh_api.h"

namespace {

using comparison_test::MakeMesh;
using comparison_test::MeshData;
using comparison_test::WriteMeshFile;
using test_support::MessageBoxCapture;
using ::testing::HasSubstr;
using ulvo::MeshComparison;

// Each test gets its own temporary folder holding a reference with 121 vertices and a radius-4
// sphere with 42 vertices. The folder is declared before the paths so Path() can be called in
// their initializers. The comparison is declared last, so it is destroyed before the folder.
class MeshComparisonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An ASSERT in SetUp ends the test before its body if a file cannot be written.
    ASSERT_TRUE(WriteMeshFile(comparison_test::BumpySurface(10, 10), reference.c_str()));
    ASSERT_TRUE(WriteMeshFile(comparison_test::Sphere(4, 1), compared.c_str()));
  }
  test_support::TempFolder folder;
  std::string reference = folder.Path("reference.tgl");
  std::string compared = folder.Path("compared.tgl");
  MeshComparison comparison;
};

// Only the count that GetVertexBuffer writes back is used; the returned buffer is ignored.
int VertexCount(void* mesh) {
  int n = 0;
  static_cast<TriangleMesh*>(mesh)->GetVertexBuffer(&n);
  return n;
}

TEST_F(MeshComparisonTest, LoadsBothMeshesWithNormalsAndColours) {
  // Before any load, both getters give null.
  EXPECT_EQ(comparison.getCompMesh(), nullptr);
  EXPECT_EQ(comparison.getRefMesh(), nullptr);
  ASSERT_TRUE(comparison.loadRefMesh(reference.c_str()));
  ASSERT_TRUE(comparison.loadCompMesh(compared.c_str()));
  auto* ref = static_cast<TriangleMesh*>(comparison.getRefMesh());
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(VertexCount(ref), 121);
  ASSERT_NE(ref->GetNormalBuffer(), nullptr);
  const ColorRGB* colours = ref->GetColorBuffer();
  ASSERT_NE(colours, nullptr);
  // Loading fills a colour buffer. These two values pin the first vertex's blue and the last
  // (index 120) vertex's red.
  EXPECT_EQ(colours[0].b, 128);
  EXPECT_EQ(colours[120].r, 128);
  EXPECT_EQ(VertexCount(comparison.getCompMesh()), 42);
}

TEST_F(MeshComparisonTest, UnreadableFileKeepsThePreviousMesh) {
  ASSERT_TRUE(comparison.loadCompMesh(compared.c_str()));
  void* before = comparison.getCompMesh();
  const std::string unknown = folder.Path("unknown.Ply");
  // WriteMeshFile writes the tgl format whatever the name, so this file's contents do not match
  // its .Ply name, and the load must fail.
  ASSERT_TRUE(WriteMeshFile(comparison_test::Sphere(1, 0), unknown.c_str()));
  EXPECT_FALSE(comparison.loadCompMesh(unknown.c_str()));
  EXPECT_FALSE(comparison.loadCompMesh("/nonexistent/folder/mesh.tgl"));
  EXPECT_FALSE(comparison.loadCompMesh(nullptr));
  // None of the three failed loads (wrong format, missing folder, null path) may replace or free
  // the lent mesh.
  EXPECT_EQ(comparison.getCompMesh(), before);
  EXPECT_EQ(VertexCount(comparison.getCompMesh()), 42);
}

// The lent mesh is the adapter's TriangleMesh base, a different address from
// the adapter itself: it must be usable through the C functions.
TEST_F(MeshComparisonTest, LentMeshIsAUsableTriangleMesh) {
  ASSERT_TRUE(comparison.loadCompMesh(compared.c_str()));
  auto* mesh = static_cast<TriangleMesh*>(comparison.getCompMesh());
  int n = 0;
  EXPECT_NE(GetVertexBuffer(mesh, &n), nullptr);
  EXPECT_EQ(n, 42);
  EXPECT_NE(GenerateNormal(mesh), nullptr);
}

TEST_F(MeshComparisonTest, LoadingAgainReplacesTheLentMesh) {
  ASSERT_TRUE(comparison.loadCompMesh(compared.c_str()));
  auto* first = static_cast<TriangleMesh*>(comparison.getCompMesh());
  EXPECT_TRUE(IsLentMesh(first));
  ASSERT_TRUE(comparison.loadCompMesh(reference.c_str()));
  auto* second = static_cast<TriangleMesh*>(comparison.getCompMesh());
  EXPECT_TRUE(IsLentMesh(second));
  EXPECT_EQ(VertexCount(second), 121);
  // If the new mesh took the old address, the old pointer cannot be checked. Otherwise it must no
  // longer be registered as lent.
  if (second != first) {
    EXPECT_FALSE(IsLentMesh(first));
  }
}

// The new adapter is built before the old one goes: a load that fails while
// building leaves the lent mesh valid and in place.
TEST_F(MeshComparisonTest, FailedBuildKeepsTheLentMesh) {
  ASSERT_TRUE(comparison.loadCompMesh(compared.c_str()));
  void* before = comparison.getCompMesh();
  // Each array of 160801 points takes 160801 x 12 = 1,929,612 bytes, above the 1 MiB threshold.
  // The 42-vertex sphere's arrays stay well below it.
  auto big = MakeMesh(comparison_test::Plane(400, 10, 0));  // 160 801 vertices, 1.9 MB each array
  ::testing::internal::CaptureStdout();
  {
    FailLargeAllocations fail(1 << 20);
    EXPECT_FALSE(comparison.setCompMesh(big.get()));
  }
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("MeshComparison::setCompMesh() failed"));
  EXPECT_EQ(comparison.getCompMesh(), before);
  EXPECT_TRUE(IsLentMesh(static_cast<TriangleMesh*>(before)));
  EXPECT_EQ(VertexCount(comparison.getCompMesh()), 42);
  ASSERT_TRUE(comparison.loadRefMesh(reference.c_str()));
  ::testing::internal::CaptureStdout();
  // After the failed build, the kept mesh must still work in a full distance computation once a
  // reference is loaded.
  EXPECT_TRUE(comparison.ComputeMeshDistances(false));
  ::testing::internal::GetCapturedStdout();
}

TEST_F(MeshComparisonTest, SetCompMeshCopiesTheCallersMesh) {
  auto mine = MakeMesh(comparison_test::Plane(2, 1, 0));
  ASSERT_TRUE(comparison.setCompMesh(mine.get()));
  auto* lent = static_cast<TriangleMesh*>(comparison.getCompMesh());
  ASSERT_NE(lent, nullptr);
  // The lent mesh is a copy, so freeing the caller's mesh on the next lines must leave all 9
  // vertices of Plane(2, 1, 0) in the lent one.
  EXPECT_NE(lent, mine.get());
  // After the call, the caller's mesh is also expected to hold a normal buffer.
  EXPECT_NE(mine->GetNormalBuffer(), nullptr);
  EXPECT_EQ(VertexCount(lent), 9);
  mine.reset();
  EXPECT_EQ(VertexCount(comparison.getCompMesh()), 9);
  // A null mesh is refused.
  EXPECT_FALSE(comparison.setCompMesh(nullptr));
}

// Every value of the lent mesh: vertices, normals, colours, triangles.
struct LentMesh {
  // Per vertex, in order: position, then normal and colour when present, all as floats. Corners
  // hold three indices per triangle. Equality therefore compares order as well as values.
  std::vector<float> values;
  std::vector<int> corners;
  bool operator==(const LentMesh& other) const { return values == other.values && corners == other.corners; }
};

LentMesh Snapshot(void* lent) {
  auto* mesh = static_cast<TriangleMesh*>(lent);
  LentMesh snapshot;
  int n = 0, t = 0;
  const Point3f* vertices = mesh->GetVertexBuffer(&n);
  const Point3f* normals = mesh->GetNormalBuffer();
  const ColorRGB* colours = mesh->GetColorBuffer();
  for (int i = 0; i < n; ++i) {
    snapshot.values.insert(snapshot.values.end(), {vertices[i].x, vertices[i].y, vertices[i].z});
    if (normals != nullptr)
      snapshot.values.insert(snapshot.values.end(), {normals[i].x, normals[i].y, normals[i].z});
    if (colours != nullptr)
      snapshot.values.insert(snapshot.values.end(),
                             {1.0f * colours[i].r, 1.0f * colours[i].g, 1.0f * colours[i].b});
  }
  const Index3i* triangles = mesh->GetTriangleBuffer(&t);
  for (int i = 0; i < t; ++i)
    snapshot.corners.insert(snapshot.corners.end(), {triangles[i].a, triangles[i].b, triangles[i].c});
  return snapshot;
}

// A mesh the caller has read from the file gives the comparison what the
// file's load gives, whatever normals the caller's mesh held; the caller
// keeps its mesh. Nothing, or a copy that cannot be made, changes nothing.
TEST_F(MeshComparisonTest, LoadingFromAReadMeshEqualsLoadingItsFile) {
  const struct {
    const char* name;
    // Member pointers let one loop run the same checks for the compared and the reference role.
    bool (MeshComparison::*loadFile)(const char*);
    bool (MeshComparison::*loadRead)(void*);
    void* (MeshComparison::*lent)();
  } roles[] = {
      {"compared", &MeshComparison::loadCompMesh, &MeshComparison::loadCompMeshFrom,
       &MeshComparison::getCompMesh},
      {"reference", &MeshComparison::loadRefMesh, &MeshComparison::loadRefMeshFrom,
       &MeshComparison::getRefMesh},
  };
  for (const auto& role : roles) {
    SCOPED_TRACE(role.name);
    MeshComparison fromFile, fromRead;
    ASSERT_TRUE((fromFile.*role.loadFile)(compared.c_str()));
    int kind = -1;
    // ImportFile returns a mesh the caller owns, freed by unique_ptr.
    std::unique_ptr<TriangleMesh> read(ImportFile(compared.c_str(), &kind));
    ASSERT_NE(read, nullptr);
    int n = 0;
    read->GetVertexBuffer(&n);
    // The normals are overwritten with (0, 0, 1), so the snapshot comparison below fails if the
    // caller's normals leak into the lent mesh.
    Point3f* stale = read->NewNormalBuffer();
    for (int i = 0; i < n; ++i) stale[i] = Point3f{0.0f, 0.0f, 1.0f};
    ASSERT_TRUE((fromRead.*role.loadRead)(read.get()));
    EXPECT_NE((fromRead.*role.lent)(), read.get());
    EXPECT_EQ(Snapshot((fromRead.*role.lent)()), Snapshot((fromFile.*role.lent)()));
    EXPECT_EQ(VertexCount(read.get()), 42);

    void* const before = (fromRead.*role.lent)();
    EXPECT_FALSE((fromRead.*role.loadRead)(nullptr));
    auto big = MakeMesh(comparison_test::Plane(400, 10, 0));
    ::testing::internal::CaptureStdout();
    {
      // Unlike FailLargeAllocations, large allocations here throw. The load must catch that, print
      // "MeshFrom() failed", and keep the previous lent mesh.
      ThrowOnLargeAllocations fail(1 << 20);
      EXPECT_FALSE((fromRead.*role.loadRead)(big.get()));
    }
    EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("MeshFrom() failed"));
    EXPECT_EQ((fromRead.*role.lent)(), before);
    EXPECT_EQ(VertexCount((fromRead.*role.lent)()), 42);
  }
}

TEST_F(MeshComparisonTest, ReleasingALentMeshLeavesItAlone) {
  ASSERT_TRUE(comparison.loadCompMesh(compared.c_str()));
  auto* lent = static_cast<TriangleMesh*>(comparison.getCompMesh());
  // The lent mesh belongs to the comparison, so ReleaseTriMeshModel refuses it and the mesh stays
  // usable.
  EXPECT_FALSE(ReleaseTriMeshModel(lent));
  EXPECT_EQ(VertexCount(comparison.getCompMesh()), 42);
}

TEST_F(MeshComparisonTest, AnchorsComeBackAsDoubledTriples) {
  // Each anchor is returned with x2, y2, z2 equal to the x, y, z it was added with. Aligned and
  // reference anchors are kept in separate lists.
  comparison.addAlignedPoint(1, 2, 3);
  comparison.addReferencePoint(4, 5, 6);
  comparison.addReferencePoint(7, 8, 9);
  const std::vector<ulvo::VERTEX3F> aligned = comparison.getAlignedPoints();
  ASSERT_EQ(aligned.size(), 1u);
  const ulvo::VERTEX3F& v = aligned[0];
  EXPECT_EQ(v.x, 1);
  EXPECT_EQ(v.y, 2);
  EXPECT_EQ(v.z, 3);
  EXPECT_EQ(v.x2, 1);
  EXPECT_EQ(v.y2, 2);
  EXPECT_EQ(v.z2, 3);
  EXPECT_EQ(comparison.getReferencePoints().size(), 2u);
  EXPECT_EQ(comparison.getReferencePoints()[1].z2, 9);
  comparison.clearAlignedPoints();
  EXPECT_TRUE(comparison.getAlignedPoints().empty());
  comparison.clearRefPoints();
  EXPECT_TRUE(comparison.getReferencePoints().empty());
}

TEST_F(MeshComparisonTest, ResetEmptiesEverythingButTheColourScales) {
  ASSERT_TRUE(comparison.loadRefMesh(reference.c_str()));
  ASSERT_TRUE(comparison.loadCompMesh(compared.c_str()));
  comparison.addAlignedPoint(1, 2, 3);
  comparison.addReferencePoint(1, 2, 3);
  ASSERT_TRUE(comparison.AddColorScale("Rainbow"));
  void* lent = comparison.getCompMesh();
  // Reset clears the meshes and both anchor lists but keeps the one added colour scale. It also
  // unregisters the old lent pointer.
  comparison.Reset();
  EXPECT_EQ(comparison.getCompMesh(), nullptr);
  EXPECT_EQ(comparison.getRefMesh(), nullptr);
  EXPECT_TRUE(comparison.getAlignedPoints().empty());
  EXPECT_TRUE(comparison.getReferencePoints().empty());
  EXPECT_EQ(comparison.GetColorScaleSize(), 1u);
  EXPECT_FALSE(IsLentMesh(static_cast<TriangleMesh*>(lent)));
}

TEST_F(MeshComparisonTest, AssignedHandlesShareOneRecord) {
  MeshComparison other;
  // After assignment, both handles share one record: a mesh loaded through other and an anchor
  // added through comparison show up in both.
  other = comparison;
  ASSERT_TRUE(other.loadCompMesh(compared.c_str()));
  EXPECT_EQ(comparison.getCompMesh(), other.getCompMesh());
  comparison.addReferencePoint(1, 1, 1);
  EXPECT_EQ(other.getReferencePoints().size(), 1u);
  {
    // A copy shares the record too, so its colour scale stays in the original after the copy is
    // destroyed.
    MeshComparison copy(other);
    copy.AddColorScale("Gray");
  }
  EXPECT_EQ(comparison.GetColorScaleSize(), 1u);
}

TEST_F(MeshComparisonTest, OperationsNeedingBothMeshesSayVoidEntity) {
  ASSERT_TRUE(comparison.loadCompMesh(compared.c_str()));
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(comparison.Align());
  EXPECT_FALSE(comparison.Register(0.001f, 1000, false));
  EXPECT_FALSE(comparison.ComputeMeshDistances(true));
  EXPECT_FALSE(comparison.ComputeMeshAproxDistance());
  const std::string out = ::testing::internal::GetCapturedStdout();
  size_t count = 0;
  // Each of the four operations must print the message once. Searching again from at + 1 finds
  // each occurrence.
  for (size_t at = out.find("Dialog initialization error! (void entity)\n"); at != std::string::npos;
       at = out.find("Dialog initialization error! (void entity)\n", at + 1))
    ++count;
  EXPECT_EQ(count, 4u) << out;
}

TEST_F(MeshComparisonTest, BoundingBoxesArePrintedWithTheirTitles) {
  ::testing::internal::CaptureStdout();
  comparison.GetBBoxInfos();
  // Without meshes, nothing is printed.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  ASSERT_TRUE(comparison.loadRefMesh(reference.c_str()));
  ASSERT_TRUE(comparison.loadCompMesh(compared.c_str()));
  ::testing::internal::CaptureStdout();
  comparison.GetBBoxInfos();
  const std::string out = ::testing::internal::GetCapturedStdout();
  // "Mix" is spelled as the output spells it. The radius-4 sphere gives bounds of -4 and 4 on
  // every axis.
  EXPECT_THAT(out, HasSubstr("Comp Mesh BBox:\nMix:-4,-4,-4\nMax:4,4,4\n"));
  EXPECT_THAT(out, HasSubstr("Comp Cloud BBox:\nMix:-4,-4,-4\nMax:4,4,4\n"));
  EXPECT_THAT(out, HasSubstr("Ref Mesh BBox:\nMix:-10,-10,"));
  EXPECT_THAT(out, HasSubstr("Ref Cloud BBox:\nMix:-10,-10,"));
}

// Anchors on the compared mesh are the reference anchors turned a quarter
// about z and shifted; Align moves the mesh and the anchors onto them.
TEST_F(MeshComparisonTest, AlignMovesMeshAndAnchorsOntoTheReference) {
  ASSERT_TRUE(comparison.loadRefMesh(reference.c_str()));
  ASSERT_TRUE(comparison.loadCompMesh(compared.c_str()));
  const Point3f anchors[3] = {{4, 0, 0}, {0, 4, 0}, {0, 0, 4}};
  for (const Point3f& p : anchors) {
    comparison.addAlignedPoint(p.x, p.y, p.z);
    // Each reference anchor is (-y + 10, x, z): a quarter turn about z, then a shift of 10 along
    // x. For example, (4, 0, 0) maps to (10, 4, 0) and (0, 4, 0) maps to (6, 0, 0), so the
    // translation printed is T[0] = 10.
    comparison.addReferencePoint(-p.y + 10, p.x, p.z);
  }
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(comparison.Align());
  const std::string out = ::testing::internal::GetCapturedStdout();
  // The anchor pairs match exactly, so the RMS printed is 0.
  EXPECT_THAT(out, HasSubstr("[PointPairRegistration] Current RMS: 0.000"));
  EXPECT_THAT(out,
              HasSubstr("[PointPairRegistration] Scale: fixed (1.0)\nPoint pair matching - Trasformation "
                        "Matrix:\nT[0]:10\nT[1]:"));
  EXPECT_THAT(out, HasSubstr("R[3][3]:\n"));
  EXPECT_THAT(out, HasSubstr("MeshComparison::Align(), success!\n"));

  const std::vector<ulvo::VERTEX3F> moved = comparison.getAlignedPoints();
  const std::vector<ulvo::VERTEX3F> target = comparison.getReferencePoints();
  // Align also moves the aligned anchors, which afterwards match the reference anchors to 1e-5.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(moved[i].x, target[i].x, 1e-5);
    EXPECT_NEAR(moved[i].y, target[i].y, 1e-5);
    EXPECT_NEAR(moved[i].z, target[i].z, 1e-5);
  }
  // Vertex 0 of the icosphere level 1 and its image under the same motion.
  auto* mesh = static_cast<TriangleMesh*>(comparison.getCompMesh());
  const MeshData original = comparison_test::Sphere(4, 1);
  const Point3f* v = mesh->GetVertexBuffer(nullptr);
  // Every vertex of the lent mesh must have moved by the same motion as the anchors.
  for (size_t i = 0; i < original.vertices.size(); ++i) {
    EXPECT_NEAR(v[i].x, -original.vertices[i].y + 10, 1e-5);
    EXPECT_NEAR(v[i].y, original.vertices[i].x, 1e-5);
    EXPECT_NEAR(v[i].z, original.vertices[i].z, 1e-5);
  }
}

TEST_F(MeshComparisonTest, FailedAlignMovesNothingAndReportsFailure) {
  ASSERT_TRUE(comparison.loadRefMesh(reference.c_str()));
  ASSERT_TRUE(comparison.loadCompMesh(compared.c_str()));
  // Four anchor pairs (i, i squared, 1) and (i, i squared, 5).
  for (int i = 0; i < 4; ++i) {
    comparison.addAlignedPoint(static_cast<float>(i), static_cast<float>(i * i), 1);
    comparison.addReferencePoint(static_cast<float>(i), static_cast<float>(i * i), 5);
  }
  // GetVertexBuffer is called with a null count pointer here.
  const Point3f before = static_cast<TriangleMesh*>(comparison.getCompMesh())->GetVertexBuffer(nullptr)[0];
  MessageBoxCapture boxes;
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(comparison.Align());
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("MeshComparison::Align(), failed!\n"));
  // Exactly one message box must appear, with this text.
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Registration failed! (points are aligned?)");
  const Point3f after = static_cast<TriangleMesh*>(comparison.getCompMesh())->GetVertexBuffer(nullptr)[0];
  EXPECT_EQ(before.x, after.x);
  // The aligned anchors stay unmoved too: anchor 1 keeps y = 1 x 1 = 1.
  EXPECT_EQ(comparison.getAlignedPoints()[1].y, 1.0f);
}

}  // namespace
