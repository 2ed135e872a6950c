#include "comparison/octree_level.h"

#include <array>

namespace ulvo {

namespace {

// Weight of one point of a cell against the reference's density.
constexpr double kPointCostWeight = 0.1;

// The distance estimate of every cell is 0 here, so a search bound never
// excludes a cell and the model's distance terms vanish: only the cell walk
// remains.
double CostAtLevel(const CCCoreLib::DgmOctree& compared, const CCCoreLib::DgmOctree* reference, int level) {
  const unsigned char lvl = static_cast<unsigned char>(level);
  const unsigned char shift = CCCoreLib::DgmOctree::GET_BIT_SHIFT(lvl);
  const double density = reference ? reference->computeMeanOctreeDensity(lvl) : 1.0;
  const CCCoreLib::DgmOctree::cellsContainer& points = compared.pointsAndTheirCellCodes();
  double cost = 0;
  if (points.empty()) return cost;
  CCCoreLib::DgmOctree::CellCode cell = points.front().theCode >> shift;
  size_t cellPoints = 0;
  for (const CCCoreLib::DgmOctree::IndexAndCode& point : points) {
    const CCCoreLib::DgmOctree::CellCode code = point.theCode >> shift;
    if (code != cell) {
      cost += kPointCostWeight * static_cast<double>(cellPoints) * density;
      cell = code;
      cellPoints = 0;
    }
    ++cellPoints;
  }
  return cost;
}

}  // namespace

int CheapestOctreeLevel(const CCCoreLib::DgmOctree& compared, const CCCoreLib::DgmOctree* reference) {
  std::array<double, kLastCandidateOctreeLevel + 1> cost{};
  int best = kFirstCandidateOctreeLevel;
  for (int level = kFirstCandidateOctreeLevel; level <= kLastCandidateOctreeLevel; ++level) {
    cost[level] = CostAtLevel(compared, reference, level);
    if (cost[best] > cost[level]) best = level;
  }
  return best;
}

int UsableOctreeLevel(int chosen) { return chosen > 0 ? chosen : kDefaultOctreeLevel; }

}  // namespace ulvo
