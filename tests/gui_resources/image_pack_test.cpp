// Reading GUI image packs: the format's own cases and malformed records.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/gui_resource_pack.h"

namespace {

// One record; `count` is the byte-count line as text, `pixels` the block.
std::string Record(const std::string& count, const std::string& width, const std::string& height,
                   const std::string& name, const std::string& pixels) {
  // Four newline-terminated text lines followed by the raw pixel block with no terminator, so
  // records sit back to back in the file.
  return count + "\n" + width + "\n" + height + "\n" + name + "\n" + pixels;
}

// Four bytes per pixel, all set to value; for example, a 2 x 1 image gives 8 bytes.
std::string Pixels(int count, char value) { return std::string(static_cast<size_t>(count) * 4, value); }

// A well-formed record whose count line equals width * height * 4; Good("Scan.png", 2, 1, 'a')
// writes count "8" and eight 'a' bytes.
std::string Good(const std::string& name, int width, int height, char value) {
  return Record(std::to_string(width * height * 4), std::to_string(width), std::to_string(height), name,
                Pixels(width * height, value));
}

class PackFile {
 public:
  // The name joins the process id with a per-process counter, so cases and concurrently running
  // test processes get separate files. The destructor removes the file.
  explicit PackFile(const std::string& bytes)
      : path_(std::filesystem::temp_directory_path() /
              ("image_pack_" + std::to_string(getpid()) + "_" + std::to_string(counter_++) + ".bin")) {
    // The temporary stream is flushed and closed at the end of this statement, before any reader
    // opens the path.
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~PackFile() { std::filesystem::remove(path_); }
  std::string path() const { return path_.string(); }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

struct Expected {
  std::string name;
  int width, height;
  char firstByte;  // of the pixel block; 0 for an empty block
};

struct PackCase {
  const char* behaviour;
  std::string bytes;
  std::vector<Expected> entries;  // the whole map after reading, in key order
  bool logsBadRecord;
};

// In the malformed cases, scan is a valid first record, so each case also shows that records read
// before the bad one are kept. Cases where the count matches the sides still stop: 16384 * 16384 *
// 4 = 1073741824 and 16385 * 1 * 4 = 65540.
std::vector<PackCase> Cases() {
  // "  48xy" parses as 48 = 3 * 4 * 4: leading spaces and trailing letters are ignored. An empty
  // count line reads as zero.
  const std::string scan = Good("Scan.png", 2, 1, 'a');
  // ShortByteCountStops gives a count of 4 where 2 x 2 needs 16. The 255-byte name is kept and the
  // 256-byte one stops, as does a 1024-byte line.
  return {
      {"FirstRecordOfANameWins", scan + Good("Scan.png", 1, 1, 'b'), {{"Scan.png", 2, 1, 'a'}}, false},
      {"LastBlockEndingAtEndOfFileAddsNoEmptyEntry",
       Good("a.png", 1, 1, 'x') + Good("b.png", 1, 2, 'y'),
       {{"a.png", 1, 1, 'x'}, {"b.png", 1, 2, 'y'}},
       false},
      {"EmptyFileLeavesMapAsItWas", "", {}, false},
      {"CountLineReadLikeAtoi",
       Record("  48xy", "3", "4", "c.png", Pixels(12, 'c')),
       {{"c.png", 3, 4, 'c'}},
       false},
      {"EmptyCountLineReadsAsZero", Record("", "0", "0", "z.png", ""), {{"z.png", 0, 0, 0}}, false},
      {"EmptyRecordStoredUnderEmptyName", Record("0", "0", "0", "", ""), {{"", 0, 0, 0}}, false},
      {"NameKeepsItsCarriageReturn", Good("r.png\r", 1, 1, 'r'), {{"r.png\r", 1, 1, 'r'}}, false},
      {"Name255BytesIsKept",
       Good(std::string(255, 'n'), 1, 1, 'n'),
       {{std::string(255, 'n'), 1, 1, 'n'}},
       false},
      // Malformed records: reading stops there, earlier records stay.
      {"ShortByteCountStops",
       scan + Record("4", "2", "2", "d.png", Pixels(1, 'd')),
       {{"Scan.png", 2, 1, 'a'}},
       true},
      {"HugeByteCountStops",
       scan + Record("1073741824", "16384", "16384", "d.png", "dddd"),
       {{"Scan.png", 2, 1, 'a'}},
       true},
      {"NegativeByteCountStops",
       scan + Record("-4", "-1", "1", "d.png", "dddd"),
       {{"Scan.png", 2, 1, 'a'}},
       true},
      {"ByteCountBeyondInt32Stops",
       scan + Record("99999999999", "1", "1", "d.png", "dddd"),
       {{"Scan.png", 2, 1, 'a'}},
       true},
      {"SideAbove16384Stops",
       scan + Record("65540", "16385", "1", "d.png", Pixels(16385, 'd')),
       {{"Scan.png", 2, 1, 'a'}},
       true},
      {"CutShortLastRecordStops",
       scan + Record("16", "2", "2", "d.png", "ddd"),
       {{"Scan.png", 2, 1, 'a'}},
       true},
      {"FileEndingInsideARecordStops", scan + "16\n2\n", {{"Scan.png", 2, 1, 'a'}}, true},
      {"LineOf1024BytesStops",
       scan + std::string(1024, '1') + "\n1\n1\nd.png\ndddd",
       {{"Scan.png", 2, 1, 'a'}},
       true},
      {"Name256BytesStops", scan + Good(std::string(256, 'n'), 1, 1, 'n'), {{"Scan.png", 2, 1, 'a'}}, true},
  };
}

class ImagePack : public ::testing::TestWithParam<PackCase> {};

TEST_P(ImagePack, ReadsAsExpected) {
  const PackCase& c = GetParam();
  const PackFile file(c.bytes);
  ::testing::internal::CaptureStdout();
  // Reads into an empty starting map, so every entry afterwards comes from the file.
  const GuiImagePack pack = ReadGuiResourcePack(file.path(), {});
  const std::string log = ::testing::internal::GetCapturedStdout();
  // This must pass before the loop below, which advances the map iterator once per expected entry
  // and would otherwise run past the end.
  ASSERT_EQ(pack.size(), c.entries.size()) << c.behaviour;
  auto entry = pack.begin();
  for (const Expected& expected : c.entries) {
    EXPECT_EQ(entry->first, expected.name);
    EXPECT_EQ(entry->second.name, expected.name);
    EXPECT_EQ(entry->second.width, expected.width);
    EXPECT_EQ(entry->second.height, expected.height);
    // Every kept entry, including 0 x 0 ones, must report byteCount = width * height * 4.
    EXPECT_EQ(entry->second.byteCount, expected.width * expected.height * 4);
    // An ASSERT rather than an EXPECT, so indexing pixels[0] below is reached only when the block
    // really has its bytes.
    ASSERT_EQ(entry->second.pixels.size(), static_cast<size_t>(entry->second.byteCount));
    if (!entry->second.pixels.empty()) {
      EXPECT_EQ(entry->second.pixels[0], static_cast<uint8_t>(expected.firstByte));
    }
    ++entry;
  }
  // A good pack prints nothing; a pack with a bad record prints exactly one line.
  EXPECT_EQ(log.empty(), !c.logsBadRecord) << log;
  if (c.logsBadRecord) {
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  }
}

// The behaviour string becomes the test name, so each one must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(Packs, ImagePack, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<PackCase>& info) { return info.param.behaviour; });

// An entry already in the starting map is not replaced by the file's record under the same key,
// while new keys are added. A missing file returns the map it was given unchanged.
TEST(ImagePackMap, EntriesAlreadyHeldWinAndMissingFileChangesNothing) {
  GuiImagePack held;
  held["Scan.png"].width = 7;
  const PackFile file(Good("Scan.png", 1, 1, 's') + Good("stop.png", 1, 1, 't'));
  GuiImagePack pack = ReadGuiResourcePack(file.path(), held);
  EXPECT_EQ(pack["Scan.png"].width, 7);
  EXPECT_EQ(pack["stop.png"].width, 1);
  pack = ReadGuiResourcePack("/nonexistent/resource_en.bin", std::move(pack));
  EXPECT_EQ(pack.size(), 2u);
}

// The stored key keeps its carriage return, so "r.png" misses. Indexing with operator[] then adds
// a zeroed entry under exactly that name, which is why count reports 1.
TEST(ImagePackMap, LookupOfMissingNameGivesEmptyEntryAndKeepsTheName) {
  const PackFile file(Good("r.png\r", 1, 1, 'r'));
  GuiImagePack pack = ReadGuiResourcePack(file.path(), {});
  const GuiImageEntry& missing = pack["r.png"];
  EXPECT_EQ(missing.width, 0);
  EXPECT_EQ(missing.byteCount, 0);
  EXPECT_TRUE(missing.pixels.empty());
  EXPECT_EQ(pack.count("r.png"), 1u);
}

}  // namespace
