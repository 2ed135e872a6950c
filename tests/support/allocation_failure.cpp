#include "support/allocation_failure.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>

namespace {

// Written by the test body, read by every allocation of the process.
std::atomic<std::size_t> failFrom{0};   // nothrow arrays from this size fail
std::atomic<std::size_t> throwFrom{0};  // every allocation from this size fails
// Counted by every refusing allocation, read by the test body.
std::atomic<std::size_t> refused{0};

// The count: written by the test body, counted and read by its thread's
// allocations only.
std::atomic<std::thread::id> countedThread{};
std::atomic<bool> counting{false};
std::atomic<std::size_t> counted{0};
std::atomic<std::size_t> failAt{0};

// Whether this allocation is the one of this thread's count that fails.
bool CountedAndRefused() {
  if (!counting.load() || std::this_thread::get_id() != countedThread.load()) return false;
  const std::size_t n = ++counted;
  const bool refuses = n == failAt.load();
  if (refuses) ++refused;
  return refuses;
}

// The hold: written by the test body (armed, released) and by the held
// allocation (held), read by every allocation of the process.
std::atomic<std::size_t> holdFrom{0};
std::atomic<std::thread::id> holdExempt{};
enum HoldState { kIdle, kArmed, kHeld, kReleased };
std::atomic<int> holdState{kIdle};
// However the test goes, a held thread goes on after this.
constexpr auto kLongestHold = std::chrono::minutes(2);
constexpr auto kHoldPoll = std::chrono::milliseconds(1);

bool Refused(std::size_t size, const std::atomic<std::size_t>& from) {
  const std::size_t limit = from.load();
  const bool refuses = limit != 0 && size >= limit;
  if (refuses) ++refused;
  return refuses;
}

void HoldIfArmed(std::size_t size) {
  const std::size_t limit = holdFrom.load();
  if (limit == 0 || size < limit || std::this_thread::get_id() == holdExempt.load()) return;
  int armed = kArmed;
  if (!holdState.compare_exchange_strong(armed, kHeld)) return;
  const auto deadline = std::chrono::steady_clock::now() + kLongestHold;
  while (holdState.load() == kHeld && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kHoldPoll);
  }
}

// Every form comes from malloc and goes back to free, so that the pairs
// stay matched under the sanitizers too.
void* Allocate(std::size_t size) {
  HoldIfArmed(size);
  if (CountedAndRefused()) return nullptr;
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

FailNthAllocation::FailNthAllocation(std::size_t n) {
  countedThread = std::this_thread::get_id();
  counted = 0;
  failAt = n;
  counting = true;
}

FailNthAllocation::~FailNthAllocation() {
  counting = false;
  failAt = 0;
}

std::size_t FailNthAllocation::Counted() const { return counted.load(); }

std::size_t RefusedAllocations() { return refused.load(); }

HoldLargeAllocation::HoldLargeAllocation(std::size_t minBytes) {
  holdExempt = std::this_thread::get_id();
  holdState = kArmed;
  holdFrom = minBytes;
}

HoldLargeAllocation::~HoldLargeAllocation() {
  Release();
  holdFrom = 0;
}

bool HoldLargeAllocation::WaitUntilHeld(std::chrono::milliseconds bound) const {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (holdState.load() != kHeld) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kHoldPoll);
  }
  return true;
}

void HoldLargeAllocation::Release() { holdState = kReleased; }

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
