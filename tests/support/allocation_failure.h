#pragma once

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
