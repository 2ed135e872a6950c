// Checks the CCCoreLib build on fixtures with known answers: distances from
// points to one triangle, the closest-point set, the thread count the parallel
// path really uses, and a CGAL triangulation.
#include <Delaunay2dMesh.h>
#include <gtest/gtest.h>

#include <QThreadPool>
#include <cmath>
#include <memory>

#include "comparison/cccorelib.h"

namespace {

// The triangle (0,0,0) (10,0,0) (0,10,0) in the plane z = 0; its normal is +z.
struct TriangleFixture {
  // Declared before mesh, so it is destroyed after the mesh that holds a pointer to it.
  CCCoreLib::PointCloud vertices;
  std::unique_ptr<CCCoreLib::SimpleMesh> mesh;

  TriangleFixture() {
    vertices.reserve(3);
    vertices.addPoint(CCVector3(0, 0, 0));
    vertices.addPoint(CCVector3(10, 0, 0));
    vertices.addPoint(CCVector3(0, 10, 0));
    mesh = std::make_unique<CCCoreLib::SimpleMesh>(&vertices);
    mesh->reserve(1);
    mesh->addTriangle(0, 1, 2);
  }
};

// Runs the cloud-to-mesh distance for one point and returns its distance.
ScalarType DistanceOfPoint(const CCVector3& point, CCCoreLib::GenericIndexedMesh* mesh,
                           CCCoreLib::DistanceComputationTools::Cloud2MeshDistanceComputationParams params) {
  // A cloud of one point. Its scalar field must be enabled, because the distance is written there
  // and read back from point 0.
  CCCoreLib::PointCloud cloud;
  cloud.reserve(1);
  cloud.addPoint(point);
  EXPECT_TRUE(cloud.enableScalarField());
  const int result = CCCoreLib::DistanceComputationTools::computeCloud2MeshDistance(&cloud, mesh, params);
  EXPECT_EQ(result, CCCoreLib::DistanceComputationTools::SUCCESS);
  return cloud.getPointScalarValue(0);
}

struct DistanceCase {
  const char* name;
  float z;
  bool signedDistances;
  bool multiThread;
  float expected;
};

class PointAboveTriangle : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(PointAboveTriangle, HasDistanceOfItsHeight) {
  const DistanceCase& c = GetParam();
  TriangleFixture triangle;
  CCCoreLib::DistanceComputationTools::Cloud2MeshDistanceComputationParams params;
  // Octree level 4 is used throughout; maxThreadCount only counts when multiThread is set.
  params.octreeLevel = 4;
  params.signedDistances = c.signedDistances;
  params.multiThread = c.multiThread;
  params.maxThreadCount = 2;
  EXPECT_FLOAT_EQ(DistanceOfPoint(CCVector3(2, 3, c.z), triangle.mesh.get(), params), c.expected);
}

// (2,3) lies inside the triangle, since 2 + 3 < 10, so the distance is just |z|. Only signed
// distances give -2 below the plane, because the normal points along +z. Each name becomes its
// test's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointAboveTriangle,
    ::testing::Values(DistanceCase{"TwoMillimetresAboveOneThread", 2.0f, false, false, 2.0f},
                      DistanceCase{"TwoMillimetresAboveParallel", 2.0f, false, true, 2.0f},
                      DistanceCase{"TwoMillimetresBelowUnsigned", -2.0f, false, true, 2.0f},
                      DistanceCase{"TwoMillimetresAboveSigned", 2.0f, true, true, 2.0f},
                      DistanceCase{"TwoMillimetresBelowSigned", -2.0f, true, true, -2.0f}),
    [](const ::testing::TestParamInfo<DistanceCase>& info) { return std::string(info.param.name); });

TEST(CloudToMeshDistance, OutsideTheTriangleMeasuresToItsNearestEdge) {
  TriangleFixture triangle;
  CCCoreLib::DistanceComputationTools::Cloud2MeshDistanceComputationParams params;
  params.octreeLevel = 4;
  // (5,-3,4) lies beside the edge y = 0: the nearest point is (5,0,0).
  EXPECT_FLOAT_EQ(DistanceOfPoint(CCVector3(5, -3, 4), triangle.mesh.get(), params), 5.0f);
}

// For each cloud point, CPSet receives the nearest point on the mesh. Both points lie over the
// triangle, so these are their projections onto z = 0, in the cloud's order.
TEST(CloudToMeshDistance, FillsTheClosestPointSet) {
  TriangleFixture triangle;
  CCCoreLib::PointCloud cloud;
  cloud.reserve(2);
  cloud.addPoint(CCVector3(2, 3, 2));
  cloud.addPoint(CCVector3(1, 1, -7));
  ASSERT_TRUE(cloud.enableScalarField());
  CCCoreLib::PointCloud closest;
  CCCoreLib::DistanceComputationTools::Cloud2MeshDistanceComputationParams params;
  params.octreeLevel = 4;
  params.CPSet = &closest;
  ASSERT_EQ(
      CCCoreLib::DistanceComputationTools::computeCloud2MeshDistance(&cloud, triangle.mesh.get(), params),
      CCCoreLib::DistanceComputationTools::SUCCESS);
  ASSERT_EQ(closest.size(), 2u);
  const CCVector3 expected[] = {CCVector3(2, 3, 0), CCVector3(1, 1, 0)};
  for (unsigned i = 0; i < 2; ++i) {
    const CCVector3* p = closest.getPoint(i);
    EXPECT_NEAR((*p - expected[i]).norm(), 0.0, 1e-5) << "point " << i;
  }
}

// Without Qt Concurrent the library ignores the thread count and runs on the
// calling thread; with it, the count reaches Qt's global pool.
TEST(CloudToMeshDistance, ParallelPathUsesTheRequestedThreadCount) {
  TriangleFixture triangle;
  // Set to 1 first, so reading 3 afterwards can only come from the distance call passing
  // maxThreadCount through.
  QThreadPool::globalInstance()->setMaxThreadCount(1);
  CCCoreLib::DistanceComputationTools::Cloud2MeshDistanceComputationParams params;
  params.octreeLevel = 4;
  params.multiThread = true;
  params.maxThreadCount = 3;
  DistanceOfPoint(CCVector3(1, 1, 1), triangle.mesh.get(), params);
  EXPECT_EQ(QThreadPool::globalInstance()->maxThreadCount(), 3);
}

// Four corners of a convex quadrilateral give two triangles whichever diagonal is chosen.
// Available() is only an EXPECT, so a build without CGAL still runs on and fails at the null mesh.
TEST(Triangulation, SquareOfFourPointsGivesTwoTriangles) {
  EXPECT_TRUE(CCCoreLib::Delaunay2dMesh::Available());
  CCCoreLib::PointCloud square;
  square.reserve(4);
  square.addPoint(CCVector3(0, 0, 1));
  square.addPoint(CCVector3(4, 0, 1));
  square.addPoint(CCVector3(4, 3, 1));
  square.addPoint(CCVector3(0, 3.5f, 1));
  // Receives the library's message, printed when no mesh comes back.
  char error[1024] = {};
  std::unique_ptr<CCCoreLib::GenericIndexedMesh> mesh(
      CCCoreLib::PointProjectionTools::computeTriangulation(&square, DELAUNAY_2D_AXIS_ALIGNED, 0, 2, error));
  ASSERT_NE(mesh, nullptr) << error;
  EXPECT_EQ(mesh->size(), 2u);
}

}  // namespace
