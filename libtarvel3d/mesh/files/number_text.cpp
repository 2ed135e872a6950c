#include "mesh/files/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace meshio {

char* FormatFixed(char* out, double v, int decimals) {
  // to_chars never consults the locale and rounds exactly as glibc's printf.
  return std::to_chars(out, out + kNumberTextBytes, v, std::chars_format::fixed, decimals).ptr;
}

char* FormatShortest(char* out, float v) { return std::to_chars(out, out + kNumberTextBytes, v).ptr; }

char* FormatInteger(char* out, int64_t v) { return std::to_chars(out, out + kNumberTextBytes, v).ptr; }

namespace {

// from_chars takes no leading '+', which other tools do write.
const char* SkipPlus(const char* begin, const char* end) {
  return (end - begin > 1 && *begin == '+' && begin[1] != '-') ? begin + 1 : begin;
}

}  // namespace

bool ParseDouble(const char* begin, const char* end, double* out) {
  begin = SkipPlus(begin, end);
  double value = 0.0;
  const std::from_chars_result r = std::from_chars(begin, end, value);
  if (r.ec != std::errc() || r.ptr != end) return false;
  *out = value;
  return true;
}

bool ParseFloat(const char* begin, const char* end, float* out) {
  begin = SkipPlus(begin, end);
  float value = 0.0f;
  const std::from_chars_result r = std::from_chars(begin, end, value);
  if (r.ptr != end) return false;
  if (r.ec == std::errc()) {
    *out = value;
    return true;
  }
  if (r.ec != std::errc::result_out_of_range) return false;
  // Out of the float range: an underflow still means a (near) zero value
  // that the double reading gives; an overflow is refused.
  double wide = 0.0;
  if (!ParseDouble(begin, end, &wide) || std::fabs(wide) > std::numeric_limits<float>::max()) return false;
  *out = static_cast<float>(wide);
  return true;
}

int64_t AtoiPrefix(const char* begin, const char* end) {
  const char* p = begin;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int>::max()) + 1;
  int64_t value = 0;
  for (; p != end && *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > kLimit) value = kLimit;
  }
  value = negative ? -value : value;
  if (value > std::numeric_limits<int>::max()) value = std::numeric_limits<int>::max();
  return value;
}

}  // namespace meshio
