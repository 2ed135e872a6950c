#include "nesting_depth.h"

#include <algorithm>
#include <cstring>

namespace ulvo {

namespace {

int LineAt(const std::string& text, size_t at) {
  return 1 + int(std::count(text.begin(), text.begin() + std::min(at, text.size()), '\n'));
}

}  // namespace

int JsonTooDeepLine(const std::string& text) {
  int depth = 0, line = 1;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (c == '\n') ++line;
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > kMaxNestingLevels) return line;
    } else if ((c == '}' || c == ']') && depth > 0) {
      --depth;
    }
  }
  return 0;
}

namespace {

// Follows the element structure the way the XML reader does (markup that
// cannot nest is skipped as it skips it) and counts the open elements.
class XmlDepthScan {
 public:
  explicit XmlDepthScan(const std::string& text) : text(text), p(text.c_str()) {}

  int TooDeepLine() {
    if (std::strncmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
    while (true) {
      if (depth == 0) {
        SkipSpace();
        if (*p == '\0') return 0;
        if (*p != '<') return Unfollowable();
      } else {
        while (*p != '\0' && *p != '<') ++p;  // element text
        if (*p == '\0') return 0;             // unterminated: the reader stops here
      }
      ++p;
      const bool followed = p[0] == '/' && depth > 0 ? CloseElement()
                            : p[0] == '?'            ? SkipPast(1, "?>")
                            : p[0] == '!'            ? SkipDeclaration()
                                                     : OpenElement();
      if (!followed) return Unfollowable();
      if (depth > kMaxNestingLevels) return LineAt(text, size_t(p - text.c_str()));
    }
  }

 private:
  static bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
  static bool IsNameChar(char c) { return c != '\0' && !IsSpace(c) && !std::strchr("/>?", c); }
  static bool IsAttributeNameChar(char c) { return c != '\0' && !IsSpace(c) && !std::strchr("/<>=?!", c); }

  void SkipSpace() {
    while (IsSpace(*p)) ++p;
  }
  // Skips the opening's first `from` characters, then past the end mark.
  bool SkipPast(size_t from, const char* end) {
    const char* found = std::strstr(p + from, end);
    if (found == nullptr) return false;
    p = found + std::strlen(end);
    return true;
  }

  bool CloseElement() {
    ++p;
    while (IsNameChar(*p)) ++p;
    SkipSpace();
    if (*p != '>') return false;
    ++p;
    --depth;
    return true;
  }

  // Comments, CDATA, DOCTYPE (with its bracketed subset) and other <!...>.
  bool SkipDeclaration() {
    if (std::strncmp(p, "!--", 3) == 0) return SkipPast(3, "-->");
    if (std::strncmp(p, "![CDATA[", 8) == 0) return SkipPast(8, "]]>");
    if (std::strncmp(p, "!DOCTYPE", 8) == 0 && IsSpace(p[8])) {
      p += 9;
      while (*p != '>') {
        if (*p == '\0') return false;
        if (*p++ != '[') continue;
        for (int brackets = 1; brackets > 0; ++p) {
          if (*p == '\0') return false;
          brackets += *p == '[' ? 1 : *p == ']' ? -1 : 0;
        }
      }
      ++p;
      return true;
    }
    return SkipPast(1, ">");
  }

  bool OpenElement() {
    const char* name = p;
    while (IsNameChar(*p)) ++p;
    if (p == name) return false;
    SkipSpace();
    while (IsAttributeNameChar(*p)) {
      while (IsAttributeNameChar(*p)) ++p;
      SkipSpace();
      if (*p != '=') return false;
      ++p;
      SkipSpace();
      const char quote = *p;
      if (quote != '"' && quote != '\'') return false;
      const char* end = std::strchr(p + 1, quote);
      if (end == nullptr) return false;
      p = end + 1;
      SkipSpace();
    }
    if (p[0] == '/' && p[1] == '>') {
      p += 2;
      return true;
    }
    if (*p != '>') return false;
    ++p;
    ++depth;
    return true;
  }

  // The reader stops at the syntax error here; should it not, assume every
  // element start from here on stays open.
  int Unfollowable() {
    int open = depth;
    for (const char* q = p; *q != '\0'; ++q) {
      if (q[0] == '<' && !std::strchr("/!?", q[1]) && ++open > kMaxNestingLevels) {
        return LineAt(text, size_t(q - text.c_str()));
      }
    }
    return 0;
  }

  const std::string& text;
  const char* p;
  int depth = 0;
};

}  // namespace

int XmlTooDeepLine(const std::string& text) { return XmlDepthScan(text).TooDeepLine(); }

}  // namespace ulvo
