#pragma once

// Byte buffers for pixel blocks that are filled right after they are sized:
// resize leaves the bytes uninitialised instead of zeroing megabytes that are
// overwritten at once.
#include <memory>
#include <vector>

template <typename T>
struct DefaultInitAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  using std::allocator<T>::allocator;
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;  // default-initialised: no zeroing
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

using PixelBuffer = std::vector<unsigned char, DefaultInitAllocator<unsigned char>>;
