#include "support/allocation_failure.h"

#include <atomic>
#include <new>

namespace {

// Written by the test body, read by every such allocation of the process.
std::atomic<std::size_t> failFrom{0};

}  // namespace

FailLargeAllocations::FailLargeAllocations(std::size_t minBytes) { failFrom = minBytes; }

FailLargeAllocations::~FailLargeAllocations() { failFrom = 0; }

// Replaces the nothrow array form only; it hands out memory from the regular
// array form so that delete[] still matches.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  const std::size_t limit = failFrom.load();
  if (limit != 0 && size >= limit) return nullptr;
  try {
    return ::operator new[](size);
  } catch (...) {
    return nullptr;
  }
}
