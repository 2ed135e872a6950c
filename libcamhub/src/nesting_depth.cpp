/*
 * Finds, before Boost parses a settings text, the line where it first nests past
 * kMaxNestingLevels. The JSON scan counts brackets outside strings. The XML scan walks elements
 * with a cursor into the text and skips markup that cannot nest. On any construct it cannot
 * follow, it switches to a pessimistic count of element starts. Both scans report lines through
 * LineAt.
 */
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
    // Counted before the string test, so newlines inside strings still advance the line.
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
      // Returns the line of the bracket that opens level 257; closers at depth 0 are ignored
      // below.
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
  // Keeps a reference and a pointer into text, which must outlive the scan.
  explicit XmlDepthScan(const std::string& text) : text_(text), p_(text.c_str()) {}

  int TooDeepLine() {
    if (std::strncmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
    while (true) {
      if (depth_ == 0) {
        SkipSpace();
        if (*p_ == '\0') return 0;
        if (*p_ != '<') return Unfollowable();
      } else {
        while (*p_ != '\0' && *p_ != '<') ++p_;  // element text
        if (*p_ == '\0') return 0;               // unterminated: the reader stops here
      }
      ++p_;
      // "</" at depth 0 goes to OpenElement, which finds no name and so fails.
      const bool followed = p_[0] == '/' && depth_ > 0 ? CloseElement()
                            : p_[0] == '?'             ? SkipPast(1, "?>")
                            : p_[0] == '!'             ? SkipDeclaration()
                                                       : OpenElement();
      if (!followed) return Unfollowable();
      // The line is taken just past the tag that went too deep.
      if (depth_ > kMaxNestingLevels) return LineAt(text_, size_t(p_ - text_.c_str()));
    }
  }

 private:
  static bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
  static bool IsNameChar(char c) { return c != '\0' && !IsSpace(c) && !std::strchr("/>?", c); }
  static bool IsAttributeNameChar(char c) { return c != '\0' && !IsSpace(c) && !std::strchr("/<>=?!", c); }

  void SkipSpace() {
    while (IsSpace(*p_)) ++p_;
  }
  // Skips the opening's first `from` characters, then past the end mark.
  bool SkipPast(size_t from, const char* end) {
    // Searching from past the opener keeps "<!-->" from closing itself.
    const char* found = std::strstr(p_ + from, end);
    if (found == nullptr) return false;
    p_ = found + std::strlen(end);
    return true;
  }

  // The closing name is not matched against the open one; only the depth is counted.
  bool CloseElement() {
    ++p_;
    while (IsNameChar(*p_)) ++p_;
    SkipSpace();
    if (*p_ != '>') return false;
    ++p_;
    --depth_;
    return true;
  }

  // Comments, CDATA, DOCTYPE (with its bracketed subset) and other <!...>.
  bool SkipDeclaration() {
    if (std::strncmp(p_, "!--", 3) == 0) return SkipPast(3, "-->");
    if (std::strncmp(p_, "![CDATA[", 8) == 0) return SkipPast(8, "]]>");
    if (std::strncmp(p_, "!DOCTYPE", 8) == 0 && IsSpace(p_[8])) {
      p_ += 9;
      while (*p_ != '>') {
        if (*p_ == '\0') return false;
        // A '>' inside the bracketed subset does not end the DOCTYPE, and nested brackets are
        // counted.
        if (*p_++ != '[') continue;
        for (int brackets = 1; brackets > 0; ++p_) {
          if (*p_ == '\0') return false;
          brackets += *p_ == '[' ? 1 : *p_ == ']' ? -1 : 0;
        }
      }
      ++p_;
      return true;
    }
    return SkipPast(1, ">");
  }

  bool OpenElement() {
    const char* name = p_;
    while (IsNameChar(*p_)) ++p_;
    if (p_ == name) return false;
    SkipSpace();
    while (IsAttributeNameChar(*p_)) {
      while (IsAttributeNameChar(*p_)) ++p_;
      SkipSpace();
      if (*p_ != '=') return false;
      ++p_;
      SkipSpace();
      const char quote = *p_;
      if (quote != '"' && quote != '\'') return false;
      const char* end = std::strchr(p_ + 1, quote);
      if (end == nullptr) return false;
      p_ = end + 1;
      SkipSpace();
    }
    // A self-closing element leaves the depth unchanged.
    if (p_[0] == '/' && p_[1] == '>') {
      p_ += 2;
      return true;
    }
    if (*p_ != '>') return false;
    ++p_;
    ++depth_;
    return true;
  }

  // The reader stops at the syntax error here; should it not, assume every
  // element start from here on stays open.
  int Unfollowable() {
    // Every '<' not followed by '/', '!' or '?' counts as one more open element and closes are
    // ignored, so the count can only overstate.
    int open = depth_;
    for (const char* q = p_; *q != '\0'; ++q) {
      if (q[0] == '<' && !std::strchr("/!?", q[1]) && ++open > kMaxNestingLevels) {
        return LineAt(text_, size_t(q - text_.c_str()));
      }
    }
    return 0;
  }

  const std::string& text_;
  const char* p_;
  int depth_ = 0;
};

}  // namespace

int XmlTooDeepLine(const std::string& text) { return XmlDepthScan(text).TooDeepLine(); }

}  // namespace ulvo
