#pragma once

#include <DgmOctree.h>

#include "comparison/cccorelib.h"

namespace ulvo {

// Octree levels the distance computation chooses from.
constexpr int kFirstCandidateOctreeLevel = 6;
constexpr int kLastCandidateOctreeLevel = 8;
// Level used when none is chosen, and for the approximate distances.
constexpr int kDefaultOctreeLevel = 7;

// The candidate level at which the cloud-to-mesh distance is expected to be
// cheapest: every cell of the compared octree but the last one walked costs
// 0.1 x its points x the reference octree's mean density at that level (1
// without a reference octree). Equal costs keep the lower level.
int CheapestOctreeLevel(const CCCoreLib::DgmOctree& compared, const CCCoreLib::DgmOctree* reference);

// The level to hand CCCoreLib: a chosen level above 0, else the default
// level (CCCoreLib keeps levels in a byte and would read -1 as 255).
int UsableOctreeLevel(int chosen);

}  // namespace ulvo
