// The depth colour table: eight linear segments over 24-bit colour values.
#include "reconstruction/scan/depthmap_process_context.h"

namespace {

struct ColorSegment {
  int first, last;  // table entries
  int32_t start;    // 24-bit value of the first entry
  int32_t step;     // added per entry, on the whole 24-bit value
};

constexpr ColorSegment kSegments[] = {
    {0, 32, 0x000008, 262},      {33, 64, 0x0024C7, 1023},    {65, 95, 0x00A2A5, 509},
    {96, 127, 0x00E046, 524542}, {128, 159, 0xFFFF00, -1024}, {160, 191, 0xFF7C00, -1022},
    {192, 223, 0xFF0040, 518},   {224, 255, 0xFF3FFF, 1536},
};

}  // namespace

void BuildDepthColorTable(uint32_t table[256]) {
  for (const ColorSegment& s : kSegments) {
    for (int k = s.first; k <= s.last; ++k)
      table[k] = static_cast<uint32_t>(s.start + (k - s.first) * s.step);
  }
}
