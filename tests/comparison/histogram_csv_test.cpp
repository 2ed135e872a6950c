// The histogram CSV replaces an existing file whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "comparison/comparison_fixtures.h"
#include "comparison/histogram.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Names in the file's folder that begin with the file's name: the file
// itself and anything written beside it on its behalf.
int NamesBeside(const std::string& path) {
  const std::filesystem::path file(path);
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    if (entry.path().filename().string().rfind(file.filename().string(), 0) == 0) ++count;
  }
  return count;
}

TEST(HistogramCsv, WriteThatFailsPartWayKeepsTheOldFileWhole) {
  test_support::TempFolder folder;
  const std::string csv = folder.Path("histogram.csv");
  ASSERT_TRUE(ulvo::WriteHistogramCsv(csv.c_str(), {3, 4}, 0, 2));
  const std::string old = Contents(csv);
  const std::vector<uint32_t> manyBins(2000, 7);  // far more than the limit lets through
  {
    FileSizeLimit limit(4096);
    EXPECT_FALSE(ulvo::WriteHistogramCsv(csv.c_str(), manyBins, 0, 1));
  }
  EXPECT_TRUE(Contents(csv) == old) << "the old file changed";
  EXPECT_EQ(NamesBeside(csv), 1);
  ASSERT_TRUE(ulvo::WriteHistogramCsv(csv.c_str(), manyBins, 0, 1));
  EXPECT_GT(Contents(csv).size(), 4096u);
  EXPECT_EQ(NamesBeside(csv), 1);
}

}  // namespace
