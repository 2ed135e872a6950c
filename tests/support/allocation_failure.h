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
