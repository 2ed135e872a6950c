// The choice of the octree level for the distances.
#include "comparison/octree_level.h"

#include <gtest/gtest.h>

#include <memory>

#include "comparison/cc_generic_cloud.h"
#include "comparison/cc_generic_mesh.h"
#include "comparison/comparison_fixtures.h"

namespace {

using comparison_test::MakeMesh;
using comparison_test::MeshData;

// A mesh with its cloud and a built octree, as the comparison keeps them.
struct OctreeOf {
  std::unique_ptr<TriangleMesh> source;
  std::unique_ptr<ulvo::ULVOccGenericMesh> mesh;
  std::unique_ptr<ulvo::ULVOccGenericCloud> cloud;
  std::unique_ptr<CCCoreLib::DgmOctree> octree;

  explicit OctreeOf(const MeshData& data) : source(MakeMesh(data)) {
    mesh = std::make_unique<ulvo::ULVOccGenericMesh>(source.get());
    cloud = std::make_unique<ulvo::ULVOccGenericCloud>(mesh.get());
    octree = std::make_unique<CCCoreLib::DgmOctree>(cloud.get());
    octree->build();
  }
};

// Brute force of the cost model: every cell of the compared octree at the
// level but the last one walked costs 0.1 x its points x the reference's mean
// density.
double Cost(const OctreeOf& compared, const OctreeOf* reference, int level) {
  const unsigned char shift = CCCoreLib::DgmOctree::GET_BIT_SHIFT(static_cast<unsigned char>(level));
  const auto& points = compared.octree->pointsAndTheirCellCodes();
  std::vector<size_t> cellSizes;
  for (size_t i = 0; i < points.size(); ++i) {
    if (i == 0 || (points[i].theCode >> shift) != (points[i - 1].theCode >> shift)) cellSizes.push_back(0);
    ++cellSizes.back();
  }
  const double density =
      reference ? reference->octree->computeMeanOctreeDensity(static_cast<unsigned char>(level)) : 1.0;
  double cost = 0;
  for (size_t c = 0; c + 1 < cellSizes.size(); ++c) cost += 0.1 * cellSizes[c] * density;
  return cost;
}

int Cheapest(const OctreeOf& compared, const OctreeOf* reference) {
  int best = 6;
  for (int level = 7; level <= 8; ++level)
    if (Cost(compared, reference, best) > Cost(compared, reference, level)) best = level;
  return best;
}

TEST(CheapestOctreeLevel, FollowsTheCostModel) {
  const OctreeOf reference(comparison_test::Sphere(10, 4));
  const OctreeOf compared(comparison_test::Sphere(9, 3, {1, 0, 0}));
  const OctreeOf flat(comparison_test::Plane(40, 20, 0.25f));
  EXPECT_EQ(ulvo::CheapestOctreeLevel(*compared.octree, reference.octree.get()),
            Cheapest(compared, &reference));
  EXPECT_EQ(ulvo::CheapestOctreeLevel(*compared.octree, nullptr), Cheapest(compared, nullptr));
  EXPECT_EQ(ulvo::CheapestOctreeLevel(*flat.octree, reference.octree.get()), Cheapest(flat, &reference));
  // Without a reference every cell weighs its points alone; more, smaller
  // cells leave less in the uncounted last cell, so the lowest level wins.
  EXPECT_EQ(ulvo::CheapestOctreeLevel(*compared.octree, nullptr), 6);
}

TEST(CheapestOctreeLevel, EqualCostsKeepTheLowerLevel) {
  // One cell at every level: nothing is counted, all costs are 0.
  const OctreeOf single(MeshData{{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {{0, 1, 2}}});
  const OctreeOf reference(comparison_test::Sphere(10, 2));
  EXPECT_EQ(ulvo::CheapestOctreeLevel(*single.octree, reference.octree.get()), 6);
}

// CCCoreLib keeps the level in a byte: -1 would be level 255.
TEST(UsableOctreeLevel, NoChoiceFallsBackToLevelSeven) {
  EXPECT_EQ(ulvo::UsableOctreeLevel(-1), 7);
  EXPECT_EQ(ulvo::UsableOctreeLevel(0), 7);
  EXPECT_EQ(ulvo::UsableOctreeLevel(6), 6);
  EXPECT_EQ(ulvo::UsableOctreeLevel(8), 8);
}

}  // namespace
