#include "mesh/edits/split_candidates.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

// Edge length as the ranking measures it: float squares, a double root,
// rounded back to float.
float EdgeLength(const Point3f& p, const Point3f& q) {
  const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
  return static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy + dz * dz)));
}

// Scores above this count as usable candidates; the threshold is the float
// 1.01 widened, not the double 1.01.
const double kUsableScore = static_cast<double>(1.01f);

// Ranked list of at most capacity pairs by descending score. A pair goes in
// front of every entry whose score is not greater than its own (so among
// equal scores the later pair ranks first), the last entry dropping out of a
// full list. A NaN score compares false and so lands in front, after which
// every pair lands before that NaN. The entries before the first NaN stay
// sorted, so a binary search over them finds the place the front-to-back
// scan would; the entries live in a ring so that the shorter side of the
// place can be moved (a front insertion is constant time).
// A pair whose h^2 is below bar * d^2 * kBarMargin has a score below the
// bar whatever the rounding of either side.
constexpr double kBarMargin = 1.0 - 1e-9;

class CandidateList {
 public:
  CandidateList(SplitRankingScratch* scratch, int capacity) : capacity_(capacity) {
    scratch->scores.resize(capacity);
    scratch->firsts.resize(capacity);
    scratch->seconds.resize(capacity);
    scores_ = scratch->scores.data();
    firsts_ = scratch->firsts.data();
    seconds_ = scratch->seconds.data();
  }

  void Offer(int i, int j, double score) {
    if (bar_ > score) return;  // a full, sorted list whose last entry beats it
    const bool nan = std::isnan(score);
    int pos = 0;
    if (!nan) {
      int high = sorted_;
      while (pos < high) {
        const int mid = (pos + high) / 2;
        if (Score(mid) > score) {
          pos = mid + 1;
        } else {
          high = mid;
        }
      }
    }
    Insert(pos, i, j, score);
    if (nan) {
      sorted_ = 0;
    } else if (sorted_ + 1 < count_ || sorted_ + 1 == capacity_) {
      ++sorted_;  // the first NaN moved back by one, or dropped out with the tail
    } else {
      sorted_ = count_;
    }
    bar_ = count_ == capacity_ && sorted_ == count_ ? Score(count_ - 1)
                                                    : -std::numeric_limits<double>::infinity();
  }

  // No score below this can enter the list any more (-inf while any can).
  double Bar() const { return bar_; }

  // Writes the ranked pairs out; returns the number of usable candidates.
  int Finish(int* firsts, int* seconds) const {
    for (int k = 0; k < count_; ++k) {
      firsts[k] = firsts_[Slot(k)];
      seconds[k] = seconds_[Slot(k)];
    }
    if (count_ == 0) return 0;
    int usable = 0;
    while (usable < count_ && Score(usable) > kUsableScore) ++usable;
    return std::max(usable, 1);
  }

 private:
  void Insert(int pos, int i, int j, double score) {
    const int kept = std::min(count_, capacity_ - 1);  // entries that stay, the new one aside
    if (pos > kept) return;
    if (count_ < capacity_ && pos > count_ - pos) {
      for (int k = count_; k > pos; --k) Move(k - 1, k);
    } else if (count_ == capacity_ && pos > kept - pos) {
      for (int k = kept; k > pos; --k) Move(k - 1, k);  // the last entry drops out
    } else {
      // Open the place by moving the front back one slot; when the list is
      // full that slot is the last entry's, which drops out.
      head_ = head_ == 0 ? capacity_ - 1 : head_ - 1;
      for (int k = 0; k < pos; ++k) Move(k + 1, k);
    }
    const int at = Slot(pos);
    firsts_[at] = i;
    seconds_[at] = j;
    scores_[at] = score;
    count_ = kept + 1;
  }

  int Slot(int rank) const {
    const int slot = head_ + rank;
    return slot >= capacity_ ? slot - capacity_ : slot;
  }
  double Score(int rank) const { return scores_[Slot(rank)]; }
  void Move(int from, int to) {
    firsts_[Slot(to)] = firsts_[Slot(from)];
    seconds_[Slot(to)] = seconds_[Slot(from)];
    scores_[Slot(to)] = scores_[Slot(from)];
  }

  const int capacity_;
  double* scores_;
  int* firsts_;
  int* seconds_;
  int head_ = 0;
  int count_ = 0;
  int sorted_ = 0;  // rank of the first NaN; count_ when there is none
  double bar_ = -std::numeric_limits<double>::infinity();
};

Point3f Cross(const Point3f& u, const Point3f& v) {
  return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

Point3f Sub(const Point3f& p, const Point3f& q) { return {p.x - q.x, p.y - q.y, p.z - q.z}; }

void Accumulate(Point3f* sum, const Point3f& v) {
  sum->x += v.x;
  sum->y += v.y;
  sum->z += v.z;
}

// Mean of the unit patch normal -n/|n| against the listed vertex normals.
// A zero n gives NaN, which never rejects.
class FacingMean {
 public:
  explicit FacingMean(const Point3f& n) {
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    facing_ = {-n.x / length, -n.y / length, -n.z / length};
  }
  void Add(const Point3f& normal) {
    sum_ += facing_.x * normal.x + facing_.y * normal.y + facing_.z * normal.z;
    ++count_;
  }
  bool FacesAgainst() const { return sum_ / static_cast<float>(count_) < -0.5f; }

 private:
  Point3f facing_;
  float sum_ = 0.0f;
  int count_ = 0;
};

}  // namespace

int RankSplitCandidates(const Point3f* points, const int* loop, int m, int* firsts, int* seconds,
                        int capacity, float* perimeter, SplitRankingScratch* scratch) {
  if (m <= 0 || capacity <= 0) {
    *perimeter = 0.0f;
    return 0;
  }
  std::vector<Point3f>& p = scratch->points;
  std::vector<double>& c = scratch->cumulative;
  p.resize(m);
  c.resize(m);
  for (int q = 0; q < m; ++q) p[q] = points[loop[q]];
  c[0] = 0.0;
  for (int q = 1; q < m; ++q) c[q] = c[q - 1] + EdgeLength(p[q], p[q - 1]);
  const double loopLength = c[m - 1] + EdgeLength(p[0], p[m - 1]);
  *perimeter = static_cast<float>(loopLength);

  CandidateList list(scratch, capacity);
  for (int i = 0; i + 2 < m; ++i) {
    for (int j = i + 2; j < m; ++j) {
      if (i == 0 && j == m - 1) continue;
      const double along = c[j] - c[i];
      const double shorterWay = std::min(loopLength - along, along);
      const double dx = p[i].x - p[j].x;
      const double dy = p[i].y - p[j].y;
      const double dz = p[i].z - p[j].z;
      const double h2 = shorterWay * shorterWay;
      const double d2 = dx * dx + dy * dy + dz * dz;
      // Most pairs fall well below the list's bar; a product with a margin far
      // wider than its rounding shows that without dividing. The margin only
      // holds for a product in the normal range.
      const double reach = list.Bar() * d2 * kBarMargin;
      if (reach >= std::numeric_limits<double>::min() && h2 < reach) continue;
      list.Offer(i, j, h2 / d2);
    }
  }
  return list.Finish(firsts, seconds);
}

int FindSplitCandidates(const Point3f* points, const int* loop, int m, int* firsts, int* seconds,
                        int capacity, float* perimeter) {
  try {
    SplitRankingScratch scratch;
    return RankSplitCandidates(points, loop, m, firsts, seconds, capacity, perimeter, &scratch);
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

bool TestSplitNormals(TriangleMesh* mesh, const int* loop, int m, int i, int j) {
  const Point3f* normals = mesh->GetNormalBuffer();
  if (normals == nullptr) return true;
  const Point3f* p = mesh->GetVertexBuffer(nullptr);

  // Side A: loop[i] .. loop[j], fanned from loop[i].
  Point3f sumA = {0.0f, 0.0f, 0.0f};
  const Point3f& apexA = p[loop[i]];
  for (int q = i + 1; q <= j - 1; ++q) {
    Accumulate(&sumA, Cross(Sub(p[loop[q]], apexA), Sub(p[loop[q + 1]], p[loop[q]])));
  }
  FacingMean sideA(sumA);
  for (int q = i; q <= j; ++q) sideA.Add(normals[loop[q]]);
  if (sideA.FacesAgainst()) return false;

  // Side B: loop[0] .. loop[i], loop[j] .. loop[m-1], fanned from loop[0].
  Point3f sumB = {0.0f, 0.0f, 0.0f};
  const Point3f& apexB = p[loop[0]];
  auto addFan = [&](int q) {
    const int next = q == i ? loop[j] : loop[q + 1];
    Accumulate(&sumB, Cross(Sub(p[loop[q]], apexB), Sub(p[next], p[loop[q]])));
  };
  for (int q = 1; q <= i; ++q) addFan(q);
  for (int q = j; q <= m - 2; ++q) addFan(q);
  FacingMean sideB(sumB);
  for (int q = 0; q <= i; ++q) sideB.Add(normals[loop[q]]);
  for (int q = j; q <= m - 1; ++q) sideB.Add(normals[loop[q]]);
  return !sideB.FacesAgainst();
}
