// The CCCoreLib adapters: the private copy they take, their iteration, their
// bounding boxes, and distances equal to those CCCoreLib computes over its
// own simple mesh and cloud types for the same geometry.
#include <gtest/gtest.h>

#include <thread>

#include "comparison/cc_generic_cloud.h"
#include "comparison/cc_generic_mesh.h"
#include "comparison/cccorelib.h"
#include "comparison/comparison_fixtures.h"
#include "mesh/lent_meshes.h"
#include "tarvel3d/mesh_api.h"

namespace {

using comparison_test::MakeMesh;
using comparison_test::MeshData;
using ulvo::ULVOccGenericCloud;
using ulvo::ULVOccGenericMesh;

// Four vertices and two triangles that share the edge 0-2; vertex 3 is lifted to z = 2, so the box
// reaches (4, 3, 2) and the mesh is not flat.
MeshData TwoTriangles() {
  return MeshData{{{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 2}}, {{0, 1, 2}, {0, 2, 3}}};
}

// Building the adapter fills in the source's missing normals. The adapter's own normals match them
// vertex by vertex, while texture coordinates stay absent.
TEST(MeshAdapter, CopiesTheSourceAndGivesMissingNormalsToBoth) {
  auto source = MakeMesh(TwoTriangles());
  ASSERT_EQ(source->GetNormalBuffer(), nullptr);
  ULVOccGenericMesh adapter(source.get());
  ASSERT_NE(source->GetNormalBuffer(), nullptr);
  int nV = 0, nT = 0;
  const Point3f* v = adapter.GetVertexBuffer(&nV);
  const Index3i* t = adapter.GetTriangleBuffer(&nT);
  ASSERT_EQ(nV, 4);
  ASSERT_EQ(nT, 2);
  // A vertex pointer that differs from the source's buffer shows that the adapter reads its own
  // copy of the vertices.
  EXPECT_NE(v, source->GetVertexBuffer(nullptr));
  EXPECT_EQ(v[3].z, 2.0f);
  EXPECT_EQ(t[1].c, 3);
  const Point3f* normals = adapter.GetNormalBuffer();
  ASSERT_NE(normals, nullptr);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(normals[i].x, source->GetNormalBuffer()[i].x);
    EXPECT_EQ(normals[i].z, source->GetNormalBuffer()[i].z);
  }
  EXPECT_EQ(adapter.GetTexcoordBuffer(), nullptr);
}

// With no source colours, every channel of every vertex comes out as 128.
TEST(MeshAdapter, SourceWithoutColoursGivesMidGrey) {
  auto source = MakeMesh(TwoTriangles());
  ULVOccGenericMesh adapter(source.get());
  const ColorRGB* colours = adapter.GetColorBuffer();
  ASSERT_NE(colours, nullptr);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(colours[i].b, 128);
    EXPECT_EQ(colours[i].g, 128);
    EXPECT_EQ(colours[i].r, 128);
  }
}

TEST(MeshAdapter, KeepsTheSourceColours) {
  auto source = MakeMesh(TwoTriangles());
  // The colours are written before the adapter is built, so its construction sees them.
  ColorRGB* colours = source->NewColorBuffer();
  // ColorRGB's first field is blue: {i, 20, 30} sets b = i and r = 30, so vertex 3 reads b = 3 and
  // r = 30.
  for (int i = 0; i < 4; ++i) colours[i] = ColorRGB{static_cast<uint8_t>(i), 20, 30};
  ULVOccGenericMesh adapter(source.get());
  EXPECT_EQ(adapter.GetColorBuffer()[3].b, 3);
  EXPECT_EQ(adapter.GetColorBuffer()[3].r, 30);
}

// The distance field has one zero per vertex (4 here) and the name "Default". The cloud reports it
// disabled until enableScalarField, and enabling it through the cloud is seen by the mesh, so both
// share that state.
TEST(MeshAdapter, FreshDistanceFieldHoldsOneZeroPerVertexAndIsDisabled) {
  auto source = MakeMesh(TwoTriangles());
  ULVOccGenericMesh mesh(source.get());
  ULVOccGenericCloud cloud(&mesh);
  ASSERT_EQ(mesh.DistanceField()->size(), 4u);
  EXPECT_STREQ(mesh.DistanceField()->getName(), "Default");
  for (float d : *mesh.DistanceField()) EXPECT_EQ(d, 0.0f);
  EXPECT_FALSE(cloud.isScalarFieldEnabled());
  EXPECT_TRUE(cloud.enableScalarField());
  EXPECT_TRUE(cloud.isScalarFieldEnabled());
  EXPECT_TRUE(mesh.IsDistanceFieldEnabled());
}

// Index 2 is one past the last triangle, so both lookups give null instead of reading past the
// end. The first triangle is {0, 1, 2}, so its C is vertex 2 at (4, 3, 0). The iterator keeps
// giving null after the end until placeIteratorAtBeginning restarts it. Triangle 1's C is vertex 3
// with z = 2, and both triangles start at vertex 0, so forEach sees x = 0 twice.
TEST(MeshAdapter, IteratesEachTriangleOnceUntilRestarted) {
  auto source = MakeMesh(TwoTriangles());
  ULVOccGenericMesh mesh(source.get());
  EXPECT_EQ(mesh.size(), 2u);
  EXPECT_EQ(mesh.getTriangleVertIndexes(2), nullptr);
  EXPECT_EQ(mesh._getTriangle(2), nullptr);
  mesh.placeIteratorAtBeginning();
  CCCoreLib::GenericTriangle* first = mesh._getNextTriangle();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->_getC()->x, 4.0f);
  EXPECT_EQ(first->_getC()->y, 3.0f);
  ASSERT_NE(mesh._getNextTriangle(), nullptr);
  EXPECT_EQ(mesh._getNextTriangle(), nullptr);
  EXPECT_EQ(mesh._getNextTriangle(), nullptr);
  mesh.placeIteratorAtBeginning();
  CCCoreLib::VerticesIndexes* indexes = mesh.getNextTriangleVertIndexes();
  ASSERT_NE(indexes, nullptr);
  EXPECT_EQ(indexes->i3, 2u);
  CCVector3 A, B, C;
  mesh.getTriangleVertices(1, A, B, C);
  EXPECT_EQ(C.z, 2.0f);
  int visited = 0;
  mesh.forEach([&](CCCoreLib::GenericTriangle& t) {
    EXPECT_EQ(t._getA()->x, 0.0f);
    ++visited;
  });
  EXPECT_EQ(visited, 2);
}

// CCCoreLib would read far outside the vertex copies for such a triangle.
TEST(MeshAdapter, DropsTrianglesThatNameNoVertex) {
  // {0, 1, 4} names index 4, one past the four vertices, and {-1, 1, 2} a negative index. Both are
  // dropped, while {1, 2, 3} is kept as triangle 2. The adapter's own triangle buffer then also
  // counts 3.
  MeshData data = TwoTriangles();
  data.triangles.push_back(Index3i{0, 1, 4});
  data.triangles.push_back(Index3i{-1, 1, 2});
  data.triangles.push_back(Index3i{1, 2, 3});
  auto source = MakeMesh(data);
  ULVOccGenericMesh mesh(source.get());
  ASSERT_EQ(mesh.size(), 3u);
  EXPECT_EQ(mesh.getTriangleVertIndexes(2)->i1, 1u);
  int nT = 0;
  mesh.GetTriangleBuffer(&nT);
  EXPECT_EQ(nT, 3);
}

// The box and the iteration come from the copies, so an edit of the lent
// mesh (fewer vertices or triangles) cannot make CCCoreLib read stale counts.
TEST(MeshAdapter, WorksOnItsCopiesWhenTheLentMeshShrinks) {
  auto source = MakeMesh(TwoTriangles());
  ULVOccGenericMesh mesh(source.get());
  int tri = 0;
  // These edits go through the adapter's TriangleMesh base. Yet size, box and iteration still
  // report the two triangles and the extent (4, 3, 2) of the copies taken at construction.
  mesh.DeleteTriangles(&tri, 1);
  mesh.SetVertexNumber(1);
  EXPECT_EQ(mesh.size(), 2u);
  CCVector3 bbMin, bbMax;
  mesh.getBoundingBox(bbMin, bbMax);
  EXPECT_EQ(bbMax.x, 4.0f);
  EXPECT_EQ(bbMax.y, 3.0f);
  EXPECT_EQ(bbMax.z, 2.0f);
  mesh.placeIteratorAtBeginning();
  int count = 0;
  while (mesh._getNextTriangle()) ++count;
  EXPECT_EQ(count, 2);
}

// An empty TriangleMesh gives zero vertices and triangles. The box starts at 5 on every axis to
// show that getBoundingBox overwrites it with zeros. The cloud's box is zero too, and its iterator
// gives null at once.
TEST(MeshAdapter, EmptyMeshHasAnEmptyBoxNotNaN) {
  TriangleMesh empty;
  ULVOccGenericMesh mesh(&empty);
  ULVOccGenericCloud cloud(&mesh);
  CCVector3 bbMin(5, 5, 5), bbMax(5, 5, 5);
  mesh.getBoundingBox(bbMin, bbMax);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(bbMin.u[c], 0.0f);
    EXPECT_EQ(bbMax.u[c], 0.0f);
  }
  cloud.getBoundingBox(bbMin, bbMax);
  EXPECT_EQ(bbMax.x, 0.0f);
  EXPECT_EQ(mesh.size(), 0u);
  EXPECT_EQ(cloud.size(), 0u);
  EXPECT_EQ(cloud.getNextPoint(), nullptr);
}

TEST(MeshAdapter, MeshBoxEqualsCloudBox) {
  // A radius-3 icosphere about (1, -2, 5), subdivided twice, has vertices on its axes, so min x is
  // 1 - 3 = -2 and max z is 5 + 3 = 8, up to float rounding. The mesh and cloud boxes must agree
  // exactly.
  auto source = MakeMesh(comparison_test::Sphere(3, 2, {1, -2, 5}));
  ULVOccGenericMesh mesh(source.get());
  ULVOccGenericCloud cloud(&mesh);
  CCVector3 mMin, mMax, cMin, cMax;
  mesh.getBoundingBox(mMin, mMax);
  cloud.getBoundingBox(cMin, cMax);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(mMin.u[c], cMin.u[c]);
    EXPECT_EQ(mMax.u[c], cMax.u[c]);
  }
  EXPECT_FLOAT_EQ(mMin.x, -2.0f);
  EXPECT_FLOAT_EQ(mMax.z, 8.0f);
}

TEST(MeshAdapter, RefreshedCopiesFollowTheMovedMesh) {
  auto source = MakeMesh(TwoTriangles());
  ULVOccGenericMesh mesh(source.get());
  ULVOccGenericCloud cloud(&mesh);
  Point3f* v = mesh.GetVertexBuffer(nullptr);
  // Writing through the adapter's vertex buffer changes the mesh but not the cloud's copy. The
  // cloud still reads x = 4 until RefreshVertexCopies, after which getPoint, the persistent
  // pointer and the copy-out overload all see (7, 8, 9).
  v[2] = Point3f{7, 8, 9};
  EXPECT_EQ(cloud.getPoint(2)->x, 4.0f);
  mesh.RefreshVertexCopies();
  EXPECT_EQ(cloud.getPoint(2)->x, 7.0f);
  EXPECT_EQ(cloud.getPointPersistentPtr(2)->z, 9.0f);
  CCVector3 p;
  cloud.getPoint(2, p);
  EXPECT_EQ(p.y, 8.0f);
}

TEST(MeshAdapter, LendsItsMeshForItsWholeLife) {
  auto source = MakeMesh(TwoTriangles());
  // IsLentMesh holds for the adapter's address only while the adapter lives. It is false for an
  // ordinary mesh, for that same address after the scope ends, and for nullptr.
  const TriangleMesh* lent = nullptr;
  {
    ULVOccGenericMesh mesh(source.get());
    lent = &mesh;
    EXPECT_TRUE(IsLentMesh(lent));
    EXPECT_FALSE(IsLentMesh(source.get()));
  }
  EXPECT_FALSE(IsLentMesh(lent));
  EXPECT_FALSE(IsLentMesh(nullptr));
}

// Deleting the adapter's TriangleMesh base would destroy half an object.
TEST(MeshAdapter, ReleaseTriMeshModelLeavesALentMeshAlone) {
  auto source = MakeMesh(TwoTriangles());
  ULVOccGenericMesh mesh(source.get());
  TriangleMesh* lent = &mesh;
  // For the adapter, ReleaseTriMeshModel returns false and its buffers stay readable with all 4
  // vertices. A plain mesh, released from its unique_ptr before the call, gets true.
  EXPECT_FALSE(ReleaseTriMeshModel(lent));
  int n = 0;
  EXPECT_NE(lent->GetVertexBuffer(&n), nullptr);
  EXPECT_EQ(n, 4);
  EXPECT_TRUE(ReleaseTriMeshModel(MakeMesh(TwoTriangles()).release()));
}

TEST(CloudAdapter, IteratorReturnsEveryPointOnceThenNull) {
  auto source = MakeMesh(TwoTriangles());
  ULVOccGenericMesh mesh(source.get());
  ULVOccGenericCloud cloud(&mesh);
  cloud.placeIteratorAtBeginning();
  // getNextPoint hands out pointers into the mesh's vertex copies in index order. It gives null
  // after the fourth point and on every later call, and a restart begins again at copy 0.
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(cloud.getNextPoint(), mesh.VertexCopy(i));
  EXPECT_EQ(cloud.getNextPoint(), nullptr);
  EXPECT_EQ(cloud.getNextPoint(), nullptr);
  cloud.placeIteratorAtBeginning();
  EXPECT_EQ(cloud.getNextPoint(), mesh.VertexCopy(0));
}

// Four threads draining the iterator together get every point exactly once.
TEST(CloudAdapter, ConcurrentIterationHandsOutEachPointOnce) {
  // A radius-5 icosphere subdivided four times gives enough points for the threads to contend.
  // Each point's index is its pointer offset from VertexCopy(0), which needs the copies to be
  // contiguous. The counters are atomic because any thread may bump any slot.
  auto source = MakeMesh(comparison_test::Sphere(5, 4));
  ULVOccGenericMesh mesh(source.get());
  ULVOccGenericCloud cloud(&mesh);
  std::vector<std::atomic<int>> seen(cloud.size());
  cloud.placeIteratorAtBeginning();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      while (const CCVector3* p = cloud.getNextPoint()) ++seen[p - mesh.VertexCopy(0)];
    });
  for (std::thread& t : threads) t.join();
  // A count of exactly 1 everywhere means no point was skipped and none was handed to two threads.
  for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i].load(), 1) << "point " << i;
}

TEST(CloudAdapter, ScalarValuesAreTheMeshDistancesAndOutOfRangeIsHarmless) {
  auto source = MakeMesh(TwoTriangles());
  ULVOccGenericMesh mesh(source.get());
  ULVOccGenericCloud cloud(&mesh);
  // The cloud's scalar values are the mesh's distance field itself. Index 4 is one past the last
  // vertex: writing there does not fail, and reading there gives NaN.
  cloud.setPointScalarValue(1, 2.5f);
  EXPECT_EQ((*mesh.DistanceField())[1], 2.5f);
  EXPECT_EQ(cloud.getPointScalarValue(1), 2.5f);
  cloud.setPointScalarValue(4, 1.0f);
  EXPECT_TRUE(std::isnan(cloud.getPointScalarValue(4)));
}

TEST(CloudAdapter, ForEachWritesBackChangedValues) {
  auto source = MakeMesh(TwoTriangles());
  ULVOccGenericMesh mesh(source.get());
  ULVOccGenericCloud cloud(&mesh);
  // With v = x + y, vertex 2 at (4, 3) becomes 7 and vertex 3 at (0, 3) becomes 3, written back
  // into the mesh's distance field.
  cloud.forEach([](const CCVector3& p, ScalarType& v) { v = p.x + p.y; });
  EXPECT_EQ((*mesh.DistanceField())[2], 7.0f);
  EXPECT_EQ((*mesh.DistanceField())[3], 3.0f);
}

// CCCoreLib's own types over the same geometry: a PointCloud of the compared
// vertices and a SimpleMesh of the reference.
struct ReferenceTypes {
  // The SimpleMesh is built on this cloud's address. Declaring the cloud first makes it outlive
  // the mesh, because members are destroyed in reverse order.
  CCCoreLib::PointCloud referenceVertices;
  std::unique_ptr<CCCoreLib::SimpleMesh> referenceMesh;
  CCCoreLib::PointCloud compared;

  ReferenceTypes(const MeshData& reference, const MeshData& comparedData) {
    referenceVertices.reserve(static_cast<unsigned>(reference.vertices.size()));
    for (const Point3f& p : reference.vertices) referenceVertices.addPoint(CCVector3(p.x, p.y, p.z));
    referenceMesh = std::make_unique<CCCoreLib::SimpleMesh>(&referenceVertices);
    referenceMesh->reserve(static_cast<unsigned>(reference.triangles.size()));
    // The Index3i components are passed straight in as the SimpleMesh's vertex indices.
    for (const Index3i& t : reference.triangles) referenceMesh->addTriangle(t.a, t.b, t.c);
    compared.reserve(static_cast<unsigned>(comparedData.vertices.size()));
    for (const Point3f& p : comparedData.vertices) compared.addPoint(CCVector3(p.x, p.y, p.z));
  }
};

// name becomes the instantiated test's name; the other fields go into the distance parameters
// unchanged.
struct DistanceCase {
  const char* name;
  bool signedDistances;
  bool multiThread;
  unsigned char octreeLevel;
};

class AdapterDistances : public ::testing::TestWithParam<DistanceCase> {};

// Both paths use the same parameters, so a 40-cell bumpy surface of half-size 20 against a
// radius-8 icosphere at (2, -1, 1) must give bit-equal distances per vertex. The comparison is
// ASSERT_EQ on floats, with no tolerance.
TEST_P(AdapterDistances, EqualThoseOfCCCoreLibsOwnTypes) {
  const DistanceCase& c = GetParam();
  const MeshData reference = comparison_test::BumpySurface(40, 20);
  const MeshData compared = comparison_test::Sphere(8, 3, {2, -1, 1});
  CCCoreLib::DistanceComputationTools::Cloud2MeshDistanceComputationParams params;
  params.octreeLevel = c.octreeLevel;
  params.signedDistances = c.signedDistances;
  params.multiThread = c.multiThread;
  params.maxThreadCount = 4;

  ReferenceTypes own(reference, compared);
  // CCCoreLib's own cloud has its scalar field enabled before the computation. The adapter cloud
  // is not enabled beforehand, yet it is enabled afterwards.
  ASSERT_TRUE(own.compared.enableScalarField());
  ASSERT_EQ(CCCoreLib::DistanceComputationTools::computeCloud2MeshDistance(&own.compared,
                                                                           own.referenceMesh.get(), params),
            CCCoreLib::DistanceComputationTools::SUCCESS);

  auto referenceSource = MakeMesh(reference);
  auto comparedSource = MakeMesh(compared);
  ULVOccGenericMesh referenceMesh(referenceSource.get());
  ULVOccGenericMesh comparedMesh(comparedSource.get());
  ULVOccGenericCloud comparedCloud(&comparedMesh);
  ASSERT_EQ(
      CCCoreLib::DistanceComputationTools::computeCloud2MeshDistance(&comparedCloud, &referenceMesh, params),
      CCCoreLib::DistanceComputationTools::SUCCESS);
  EXPECT_TRUE(comparedCloud.isScalarFieldEnabled());

  ASSERT_EQ(comparedCloud.size(), own.compared.size());
  for (unsigned i = 0; i < comparedCloud.size(); ++i)
    ASSERT_EQ(comparedCloud.getPointScalarValue(i), own.compared.getPointScalarValue(i)) << "vertex " << i;
}

// The three cases vary the sign, the threading and the octree level between 6 and 8.
INSTANTIATE_TEST_SUITE_P(Cases, AdapterDistances,
                         ::testing::Values(DistanceCase{"SignedFourThreads", true, true, 7},
                                           DistanceCase{"UnsignedOneThread", false, false, 6},
                                           DistanceCase{"SignedLevelEight", true, true, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each vertex of a plane offset by d inside the reference plane's extent is
// exactly d away, signed by the side (counter-clockwise triangles face +z).
TEST(AdapterDistances, PlaneOffsetGivesExactlyTheOffsetAtEveryVertex) {
  // The compared plane spans [-30, 30] and lies inside the reference's [-50, 50]. Every vertex
  // therefore lies straight above or below a reference triangle, and must read exactly d, negative
  // for -1.25. ASSERT_GE accepts any non-negative return code.
  for (const float d : {0.5f, -1.25f, 7.0f}) {
    auto referenceSource = MakeMesh(comparison_test::Plane(20, 50, 0));
    auto comparedSource = MakeMesh(comparison_test::Plane(12, 30, d));
    ULVOccGenericMesh referenceMesh(referenceSource.get());
    ULVOccGenericMesh comparedMesh(comparedSource.get());
    ULVOccGenericCloud comparedCloud(&comparedMesh);
    CCCoreLib::DistanceComputationTools::Cloud2MeshDistanceComputationParams params;
    params.octreeLevel = 7;
    params.signedDistances = true;
    params.multiThread = true;
    params.maxThreadCount = 4;
    ASSERT_GE(CCCoreLib::DistanceComputationTools::computeCloud2MeshDistance(&comparedCloud, &referenceMesh,
                                                                             params),
              0);
    for (unsigned i = 0; i < comparedCloud.size(); ++i)
      ASSERT_EQ(comparedCloud.getPointScalarValue(i), d) << "vertex " << i << " offset " << d;
  }
}

}  // namespace
