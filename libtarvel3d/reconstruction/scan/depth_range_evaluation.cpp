// Rates which depth band most of a frame lies in (the near/far indicator).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "reconstruction/scan/depthmap_process_context.h"
#include "tarvel3d/depthmap_process.h"

namespace ulvo {

int DepthmapProcess::DepthRangeEvaluation(unsigned short* depth, int bins, int stepX, int stepY,
                                          AreaRect area, int minCount, float depthScale) {
  const auto* c = static_cast<const DepthmapProcessContext*>(context);
  if (c == nullptr || depth == nullptr || bins < 1 || stepX < 1 || stepY < 1) return 0;
  const float lo = static_cast<float>(c->depthMin) * depthScale;
  const float hi = static_cast<float>(c->depthMax) * depthScale;
  const float bandWidth = (hi - lo) / static_cast<float>(bins);
  // A band narrower than one depth unit (or a NaN scale) cannot be rated.
  if (!(bandWidth >= 1.0f) || !(std::fabs(hi) < 1.0e9f) || !(std::fabs(lo) < 1.0e9f)) return 0;
  const int step = static_cast<int>(bandWidth);
  try {
    std::vector<int> edge(static_cast<size_t>(bins) + 1);
    for (int k = 0; k <= bins; ++k)
      edge[k] = static_cast<int>(static_cast<float>(static_cast<int64_t>(k) * step) + lo);
    std::vector<int> count(static_cast<size_t>(bins), 0);
    // The rectangle is clipped to the frame so a wrong area cannot read past it.
    const int left = std::max(area.left, 0), right = std::min(area.right, c->width);
    const int bottom = std::max(area.bottom, 0), top = std::min(area.top, c->height);
    for (int x = left; x < right; x += stepX) {
      for (int y = bottom; y < top; y += stepY) {
        const int v = depth[static_cast<size_t>(y) * c->width + x];
        // Edges are ascending: the first edge not below v bounds its band,
        // and a value on an edge counts nowhere.
        const auto above = std::upper_bound(edge.begin(), edge.end(), v);
        if (above == edge.begin() || above == edge.end() || *(above - 1) == v) continue;
        ++count[static_cast<size_t>(above - edge.begin() - 1)];
      }
    }
    const auto best = std::max_element(count.begin(), count.end());
    return *best < minCount ? 0 : static_cast<int>(best - count.begin());
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

}  // namespace ulvo
