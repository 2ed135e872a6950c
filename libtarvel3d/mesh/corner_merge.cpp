#include "mesh/corner_merge.h"

#include <array>
#include <cstring>

namespace meshio {

namespace {

// A corner's coordinates as unsigned keys whose order is the float order,
// with -0.0 folded onto 0.0, and its position in the input.
struct SortItem {
  uint32_t key[3];  // x, y, z
  uint32_t corner;
};

uint32_t OrderedKey(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  if (bits == 0x80000000u) bits = 0;                         // -0.0 sorts and merges as 0.0
  return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;  // negatives reversed below positives
}

constexpr int kDigitBits = 8;
constexpr int kBuckets = 1 << kDigitBits;
constexpr int kDigitsPerKey = 32 / kDigitBits;
constexpr int kDigits = 3 * kDigitsPerKey;

// Digit d counted from the least significant: z's low byte first, x's high
// byte last.
uint32_t Digit(const SortItem& item, int d) {
  const int coordinate = 2 - d / kDigitsPerKey;
  return (item.key[coordinate] >> ((d % kDigitsPerKey) * kDigitBits)) & (kBuckets - 1);
}

// Least-significant-digit radix sort: stable, so equal keys keep their
// input order, and a pass whose digit is the same everywhere is skipped.
void SortItems(std::vector<SortItem>& items) {
  std::vector<std::array<uint32_t, kBuckets>> counts(kDigits);
  for (auto& c : counts) c.fill(0);
  for (const SortItem& item : items) {
    for (int d = 0; d < kDigits; ++d) ++counts[d][Digit(item, d)];
  }
  std::vector<SortItem> scratch(items.size());
  for (int d = 0; d < kDigits; ++d) {
    std::array<uint32_t, kBuckets>& c = counts[d];
    if (c[Digit(items[0], d)] == items.size()) continue;
    uint32_t start = 0;
    for (uint32_t& n : c) {
      const uint32_t here = n;
      n = start;
      start += here;
    }
    for (const SortItem& item : items) scratch[c[Digit(item, d)]++] = item;
    items.swap(scratch);
  }
}

}  // namespace

void MergeCorners(const std::vector<Point3f>& corners, std::vector<Point3f>* vertices,
                  std::vector<int32_t>* cornerVertex) {
  vertices->clear();
  cornerVertex->assign(corners.size(), 0);
  if (corners.empty()) return;
  std::vector<SortItem> items(corners.size());
  for (size_t i = 0; i < corners.size(); ++i) {
    items[i] = {{OrderedKey(corners[i].x), OrderedKey(corners[i].y), OrderedKey(corners[i].z)},
                static_cast<uint32_t>(i)};
  }
  SortItems(items);
  for (size_t i = 0; i < items.size(); ++i) {
    const bool newVertex = i == 0 || std::memcmp(items[i].key, items[i - 1].key, sizeof items[i].key) != 0;
    if (newVertex) vertices->push_back(corners[items[i].corner]);
    (*cornerVertex)[items[i].corner] = static_cast<int32_t>(vertices->size() - 1);
  }
}

}  // namespace meshio
