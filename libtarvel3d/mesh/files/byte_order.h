#pragma once

#include <cstdint>
#include <cstring>

// Fixed-width numbers in file byte order. tgl and binary STL are
// little-endian like the machines we build for, so their arrays are copied
// as they stand; binary PLY may be either.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "mesh files assume a little-endian host");

namespace meshio {

inline int32_t LoadLittleInt32(const char* p) {
  int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline uint32_t LoadLittleUint32(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void StoreLittleInt32(char* p, int32_t v) { std::memcpy(p, &v, sizeof v); }

// Reverses the bytes of a value of n bytes (1, 2, 4 or 8) in place.
inline void SwapBytes(char* p, int n) {
  for (int i = 0, j = n - 1; i < j; ++i, --j) {
    const char t = p[i];
    p[i] = p[j];
    p[j] = t;
  }
}

}  // namespace meshio
