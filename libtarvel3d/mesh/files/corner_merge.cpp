#include "mesh/files/corner_merge.h"

#include <array>
#include <cstdint>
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

// Most corners of a closed mesh repeat a vertex about six times, so equal
// corners are first gathered through a hash table and only the distinct
// positions are sorted. A probe sequence that grows beyond its bound (keys
// made to collide) hands the whole input to the radix sort, whose time does
// not depend on the keys, so no file can make the merge quadratic.
constexpr uint32_t kMaxProbes = 64;
constexpr int32_t kEmpty = -1;

struct Slot {
  uint32_t key[3];
  int32_t distinct;  // index into the distinct list, kEmpty when free
};

uint32_t Hash(const uint32_t key[3]) {
  uint64_t h = static_cast<uint64_t>(key[0]) << 32 | key[1];
  h *= 0x9E3779B97F4A7C15ull;
  h ^= (h >> 29) ^ (static_cast<uint64_t>(key[2]) * 0xC2B2AE3D27D4EB4Full);
  h *= 0xBF58476D1CE4E5B9ull;
  return static_cast<uint32_t>(h ^ (h >> 31));
}

class CornerTable {
 public:
  explicit CornerTable(size_t expected) {
    size_t capacity = 1024;
    while (capacity < 2 * expected) capacity *= 2;
    slots_.assign(capacity, Slot{{0, 0, 0}, kEmpty});
  }

  // The distinct index of the key (a new one after the last when unseen);
  // -1 when the probe sequence grew too long.
  int64_t Find(const uint32_t key[3], size_t distinctCount) {
    if (2 * distinctCount >= slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    size_t at = Hash(key) & mask;
    for (uint32_t probe = 0; probe < kMaxProbes; ++probe, at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.distinct == kEmpty) {
        std::memcpy(slot.key, key, sizeof slot.key);
        slot.distinct = static_cast<int32_t>(distinctCount);
        return slot.distinct;
      }
      if (std::memcmp(slot.key, key, sizeof slot.key) == 0) return slot.distinct;
    }
    return -1;
  }

 private:
  void Grow() {
    std::vector<Slot> old(slots_.size() * 2, Slot{{0, 0, 0}, kEmpty});
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.distinct == kEmpty) continue;
      size_t at = Hash(s.key) & mask;
      while (slots_[at].distinct != kEmpty) at = (at + 1) & mask;
      slots_[at] = s;
    }
  }

  std::vector<Slot> slots_;
};

SortItem MakeItem(const Point3f& p, size_t corner) {
  return {{OrderedKey(p.x), OrderedKey(p.y), OrderedKey(p.z)}, static_cast<uint32_t>(corner)};
}

}  // namespace

void MergeCornersBySorting(const std::vector<Point3f>& corners, std::vector<Point3f>* vertices,
                           std::vector<int32_t>* cornerVertex) {
  cornerVertex->assign(corners.size(), 0);
  vertices->clear();
  if (corners.empty()) return;
  std::vector<SortItem> items(corners.size());
  for (size_t i = 0; i < corners.size(); ++i) items[i] = MakeItem(corners[i], i);
  SortItems(items);
  for (size_t i = 0; i < items.size(); ++i) {
    const bool newVertex = i == 0 || std::memcmp(items[i].key, items[i - 1].key, sizeof items[i].key) != 0;
    if (newVertex) vertices->push_back(corners[items[i].corner]);
    (*cornerVertex)[items[i].corner] = static_cast<int32_t>(vertices->size() - 1);
  }
}

void MergeCorners(const std::vector<Point3f>& corners, std::vector<Point3f>* vertices,
                  std::vector<int32_t>* cornerVertex) {
  vertices->clear();
  cornerVertex->assign(corners.size(), 0);
  if (corners.empty()) return;
  // distinct holds each key once with its first corner, in order of first
  // appearance; cornerVertex first receives indices into it.
  std::vector<SortItem> distinct;
  // A closed mesh has about a sixth as many vertices as corners; the table
  // starts below that and grows, staying as small (and cache-friendly) as
  // the file allows.
  CornerTable table(corners.size() / 16);
  for (size_t i = 0; i < corners.size(); ++i) {
    const SortItem item = MakeItem(corners[i], i);
    const int64_t d = table.Find(item.key, distinct.size());
    if (d < 0) {
      MergeCornersBySorting(corners, vertices, cornerVertex);
      return;
    }
    if (static_cast<size_t>(d) == distinct.size()) distinct.push_back(item);
    (*cornerVertex)[i] = static_cast<int32_t>(d);
  }
  // Distinct keys never tie, so their sorted order is the vertex order and
  // each keeps the first corner that named it.
  std::vector<uint32_t> firstSeen(distinct.size());
  for (size_t d = 0; d < distinct.size(); ++d) {
    firstSeen[d] = distinct[d].corner;
    distinct[d].corner = static_cast<uint32_t>(d);
  }
  SortItems(distinct);
  std::vector<int32_t> vertexOf(distinct.size());
  vertices->resize(distinct.size());
  for (size_t v = 0; v < distinct.size(); ++v) {
    vertexOf[distinct[v].corner] = static_cast<int32_t>(v);
    (*vertices)[v] = corners[firstSeen[distinct[v].corner]];
  }
  for (int32_t& c : *cornerVertex) c = vertexOf[static_cast<size_t>(c)];
}

}  // namespace meshio
