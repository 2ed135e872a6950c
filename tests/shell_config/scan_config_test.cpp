/*
 * Tests ReadScanConfigPairs on string streams. It reads whitespace-separated tokens as size name
 * and file name pairs, stores the folder plus "/" plus the file per size, and keeps the first pair
 * of a repeated size. It returns false when a size is left without a file name.
 */
#include "scan_config.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace {

// Flattens the table to size and path, and checks that reserved is empty in every entry.
std::map<std::string, std::string> Paths(const ScanConfigTable& table) {
  std::map<std::string, std::string> paths;
  for (const auto& [key, entry] : table) {
    EXPECT_EQ(entry.reserved, "");
    paths[key] = entry.path;
  }
  return paths;
}

TEST(ScanConfigPairs, ReadsPairsOfTokens) {
  struct Case {
    const char* name;
    std::string text;
    std::map<std::string, std::string> expected;
    bool complete;
  };
  const Case cases[] = {
      {"empty", "", {}, true},
      {"blank", " \r\n\t\n", {}, true},
      {"three sizes",
       "small s.json\nmedium m.json\nlarge l.json\n",
       {{"small", "F/s.json"}, {"medium", "F/m.json"}, {"large", "F/l.json"}},
       true},
      {"crlf and no final newline",
       "small s.json\r\nmedium m.json\r\nlarge l.json",
       {{"small", "F/s.json"}, {"medium", "F/m.json"}, {"large", "F/l.json"}},
       true},
      {"pairs across lines",
       "small\ns.json   medium\tm.json",
       {{"small", "F/s.json"}, {"medium", "F/m.json"}},
       true},
      {"first pair of a key wins", "small a.json small b.json", {{"small", "F/a.json"}}, true},
      // A key left without its file name must not take the previous name.
      {"dangling last key", "small s.json medium", {{"small", "F/s.json"}}, false},
      {"only a key", "large\r\n", {}, false},
  };
  for (const Case& c : cases) {
    std::istringstream text(c.text);
    ScanConfigTable table;
    // The return value tells whether every size name had a file name after it.
    EXPECT_EQ(ReadScanConfigPairs(text, "F", table), c.complete) << c.name;
    EXPECT_EQ(Paths(table), c.expected) << c.name;
  }
}

TEST(ScanConfigPairs, MissingSizeLooksUpAsEmptyPath) {
  std::istringstream text("small s.json");
  ScanConfigTable table;
  ReadScanConfigPairs(text, "F", table);
  // An unread size looked up with operator[] gives an empty path.
  EXPECT_EQ(table["medium"].path, "");
}

}  // namespace
