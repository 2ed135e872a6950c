#pragma once

#include <string>

namespace ulvo {

// Boost's JSON and XML readers descend one call per nesting level, and so
// does the tree they build when it is copied or destroyed: a file nested
// deep enough overflows the stack. Our files nest a handful of levels.
constexpr int kMaxNestingLevels = 256;

// The line (from 1) where the text first nests deeper than
// kMaxNestingLevels when read as JSON or as XML; 0 when it never does. Up to
// the first syntax error the count is the reader's own; past one it may
// overcount.
int JsonTooDeepLine(const std::string& text);
int XmlTooDeepLine(const std::string& text);

}  // namespace ulvo
