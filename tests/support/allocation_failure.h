#pragma once

#include <chrono>
#include <cstddef>

// Makes the library's nothrow array allocations fail on demand, to reach the
// out-of-memory paths. Active while an object of this type lives.
class FailLargeAllocations {
 public:
  // Every nothrow array allocation of at least minBytes fails.
  explicit FailLargeAllocations(std::size_t minBytes);
  ~FailLargeAllocations();
  FailLargeAllocations(const FailLargeAllocations&) = delete;
  FailLargeAllocations& operator=(const FailLargeAllocations&) = delete;
};

// Makes every allocation of at least minBytes fail: the throwing forms
// (std::vector, std::make_unique, new) throw std::bad_alloc, the nothrow
// forms return null. Reaches the guards at the library's boundary. Active
// while an object of this type lives.
class ThrowOnLargeAllocations {
 public:
  explicit ThrowOnLargeAllocations(std::size_t minBytes);
  ~ThrowOnLargeAllocations();
  ThrowOnLargeAllocations(const ThrowOnLargeAllocations&) = delete;
  ThrowOnLargeAllocations& operator=(const ThrowOnLargeAllocations&) = delete;
};

// Counts the allocations of every form this thread makes while an object of
// this type lives, and makes the nth of them fail (n counted from 1; 0
// fails none): the throwing forms throw std::bad_alloc, the nothrow forms
// return null. A sweep of n over every allocation of a step reaches each
// point where memory can run short, small allocations and growths alike.
class FailNthAllocation {
 public:
  explicit FailNthAllocation(std::size_t n);
  ~FailNthAllocation();
  FailNthAllocation(const FailNthAllocation&) = delete;
  FailNthAllocation& operator=(const FailNthAllocation&) = delete;

  // Allocations this thread made so far, the failed one included.
  std::size_t Counted() const;
};

// How many allocations the switches above have refused since the program
// started: a test's worker can wait for the moment another thread ran out.
std::size_t RefusedAllocations();

// Makes the first allocation of at least minBytes by a thread other than
// the one that made this object wait until Release (or until the object
// goes): a step on a worker thread, a mesh reader say, held at a point the
// test controls while the test looks at what the program does meanwhile.
class HoldLargeAllocation {
 public:
  explicit HoldLargeAllocation(std::size_t minBytes);
  ~HoldLargeAllocation();
  HoldLargeAllocation(const HoldLargeAllocation&) = delete;
  HoldLargeAllocation& operator=(const HoldLargeAllocation&) = delete;

  // Waits up to bound until an allocation is held; whether one is.
  bool WaitUntilHeld(std::chrono::milliseconds bound) const;
  // Lets the held allocation (and any later one) go on.
  void Release();
};
