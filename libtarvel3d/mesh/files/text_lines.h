#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "mesh/files/number_text.h"

// Line and token scanning over text held in memory. Files written on Windows
// end their lines with "\r\n", so '\r' counts as a blank everywhere.
namespace meshio {

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

inline const char* SkipBlanks(const char* p, const char* end) {
  while (p != end && IsBlank(*p)) ++p;
  return p;
}

inline const char* SkipToBlank(const char* p, const char* end) {
  while (p != end && !IsBlank(*p)) ++p;
  return p;
}

// A range of characters, not terminated.
struct TextSpan {
  const char* begin = nullptr;
  const char* end = nullptr;
  bool empty() const { return begin == end; }
};

// Hands out the lines of a text one at a time (without their '\n').
class LineReader {
 public:
  LineReader(const char* data, size_t size) : p_(data), end_(data + size) {}

  bool Next(TextSpan* line) {
    if (p_ == end_) return false;
    const void* nl = std::memchr(p_, '\n', static_cast<size_t>(end_ - p_));
    const char* stop = nl != nullptr ? static_cast<const char*>(nl) : end_;
    *line = {p_, stop};
    p_ = stop == end_ ? end_ : stop + 1;
    ++number_;
    return true;
  }

  // The 1-based number of the line last handed out, for failure texts.
  size_t number() const { return number_; }

  // Where the next line starts.
  const char* position() const { return p_; }

 private:
  const char* p_;
  const char* end_;
  size_t number_ = 0;
};

// The reason of a fault with the number of the line that shows it.
inline std::string AtLine(const char* reason, const LineReader& lines) {
  return std::string(reason) + " (line " + std::to_string(lines.number()) + ")";
}

// The next blank-separated token at or after p (empty at the end of the
// line); p moves past it.
inline TextSpan NextToken(const char*& p, const char* end) {
  const char* b = SkipBlanks(p, end);
  const char* e = SkipToBlank(b, end);
  p = e;
  return {b, e};
}

// Compares a token with a lower-case word, ignoring the token's case.
inline bool TokenIs(TextSpan token, const char* lowerWord) {
  const size_t n = std::strlen(lowerWord);
  if (static_cast<size_t>(token.end - token.begin) != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = token.begin[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerWord[i]) return false;
  }
  return true;
}

// Reads n blank-separated float tokens from p on; false when a token is
// missing or is not a number. p moves past them; what follows is left.
inline bool ReadFloatTokens(const char*& p, const char* end, int n, float* out) {
  for (int i = 0; i < n; ++i) {
    const TextSpan token = NextToken(p, end);
    if (token.empty() || !ParseFloat(token.begin, token.end, &out[i])) return false;
  }
  return true;
}

}  // namespace meshio
