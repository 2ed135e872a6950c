#pragma once

#include <cstddef>

// While alive, every nothrow array allocation of at least minBytes fails
// (returns null): the form the mesh library allocates its arrays with.
class FailLargeAllocations {
 public:
  explicit FailLargeAllocations(std::size_t minBytes);
  ~FailLargeAllocations();
  FailLargeAllocations(const FailLargeAllocations&) = delete;
  FailLargeAllocations& operator=(const FailLargeAllocations&) = delete;
};
