#include "support/allocation_failure.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Written by the test body, read by every allocation of the process.
std::atomic<std::size_t> failFrom{0};   // nothrow arrays from this size fail
std::atomic<std::size_t> throwFrom{0};  // every allocation from this size fails

bool Refused(std::size_t size, const std::atomic<std::size_t>& from) {
  const std::size_t limit = from.load();
  return limit != 0 && size >= limit;
}

// Every form comes from malloc and goes back to free, so that the pairs
// stay matched under the sanitizers too.
void* Allocate(std::size_t size) {
  return Refused(size, throwFrom) ? nullptr : std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(std::size_t size) {
  void* memory = Allocate(size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

}  // namespace

FailLargeAllocations::FailLargeAllocations(std::size_t minBytes) { failFrom = minBytes; }

FailLargeAllocations::~FailLargeAllocations() { failFrom = 0; }

ThrowOnLargeAllocations::ThrowOnLargeAllocations(std::size_t minBytes) { throwFrom = minBytes; }

ThrowOnLargeAllocations::~ThrowOnLargeAllocations() { throwFrom = 0; }

void* operator new(std::size_t size) { return AllocateOrThrow(size); }

void* operator new[](std::size_t size) { return AllocateOrThrow(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Refused(size, failFrom) ? nullptr : Allocate(size);
}

void operator delete(void* memory) noexcept { std::free(memory); }

void operator delete[](void* memory) noexcept { std::free(memory); }

void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
