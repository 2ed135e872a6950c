#include "editor_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "camhub.h"
#include "support/file_opens.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Elements = std::vector<std::pair<std::string, std::string>>;

// The 21 settings in an order unlike both the read and the put order, with
// texts a rewrite would change in the five unsaved ones.
const Elements kFileElements = {
    {"ScanPointZFar", "+0300"},
    {"CheckSurface", "false"},
    {"MeshComparisonICP", "1.0E-5"},
    {"PenSize", "12"},
    {"CheckLight", "1"},
    {"ResolutionMode", "01"},
    {"CheckColor", "true"},
    {"FillHoleSize", "500"},
    {"SizeMode", "1"},
    {"ViewMode", "1"},
    {"LanguageIndex", "0"},
    {"CheckLine", "false"},
    {"CheckPoint", "false"},
    {"CheckWorldPlan", "true"},
    {"BoundingBox", "false"},
    {"MeshComparisonSampling", "50000 "},
    {"BuzzerActive", "false"},
    {"DoNotRemindMe", "false"},
    {"RemindScan", "true"},
    {"SmoothTimes", "0"},
    {"ScanPointZNear", "-0"},
};

std::string SettingsXml(const Elements& elements, const std::string& indent = "\n  ") {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Editor>";
  for (const auto& [name, text] : elements) xml += indent + "<" + name + ">" + text + "</" + name + ">";
  return xml + "\n</Editor>\n";
}

Elements Without(const std::string& name) {
  Elements elements;
  for (const auto& element : kFileElements) {
    if (element.first != name) elements.push_back(element);
  }
  return elements;
}

// The root tag and its children as Python's own XML reader sees them (Debian's
// interpreter: it starts fastest).
Elements ReadWithPython(const std::string& path) {
  const std::string command =
      "/usr/bin/python3 -c \"import sys, xml.etree.ElementTree as T\n"
      "root = T.parse(sys.argv[1]).getroot()\n"
      "print('root', root.tag)\n"
      "for e in root: print(e.tag, repr(e.text))\" '" +
      path + "'";
  Elements elements;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return elements;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const size_t space = text.find(' ');
    elements.emplace_back(text.substr(0, space), text.substr(space + 1));
  }
  EXPECT_EQ(pclose(pipe), 0) << command;
  return elements;
}

class EditorSettingsFile : public testing::Test {
 protected:
  std::set<std::string> FolderEntries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.Path()))
      names.insert(entry.path().filename().string());
    return names;
  }

  std::string Write(const std::string& xml) { return path_ = dir_.Write("set_edit.xml", xml); }

  bool Read(EditorSettings& settings) { return ReadEditorSettings(parser_, path_, settings); }

  bool Save(const EditorSettings& settings, int knobX = 0, const std::string& sizeMode = "small") {
    return WriteEditorSettings(parser_, path_, settings, knobX, sizeMode);
  }

  test_support::TempFolder dir_;
  std::string path_;
  ulvo::XmlParser3D parser_;
};

TEST_F(EditorSettingsFile, ReadsEveryKeyWithItsType) {
  Write(SettingsXml(kFileElements));
  EditorSettings s;
  ASSERT_TRUE(Read(s));
  EXPECT_EQ(s.ScanPointZFar, 300);
  EXPECT_FALSE(s.CheckSurface);
  EXPECT_FLOAT_EQ(s.MeshComparisonICP, 1e-5f);
  EXPECT_EQ(s.PenSize, 12);
  EXPECT_TRUE(s.CheckLight);
  EXPECT_EQ(s.ResolutionMode, 1);
  EXPECT_TRUE(s.CheckColor);
  EXPECT_EQ(s.FillHoleSize, 500);
  EXPECT_EQ(s.SizeMode, 1);
  EXPECT_EQ(s.ViewMode, 1);
  EXPECT_TRUE(s.CheckWorldPlan);
  EXPECT_EQ(s.MeshComparisonSampling, 50000);
  EXPECT_TRUE(s.RemindScan);
  EXPECT_EQ(s.ScanPointZNear, 0);
}

// Several keys missing: the message names the first in read order, and the
// settings read before it are stored.
TEST_F(EditorSettingsFile, MissingKeyNamesTheFirstInReadOrder) {
  struct Case {
    std::vector<std::string> missing;
    std::string named;
  };
  const Case cases[] = {
      {{"ScanPointZFar"}, "Editor.ScanPointZFar"},
      {{"ScanPointZFar", "ResolutionMode"}, "Editor.ResolutionMode"},
      {{"SmoothTimes", "PenSize", "RemindScan"}, "Editor.PenSize"},
  };
  for (const Case& c : cases) {
    Elements elements = kFileElements;
    for (const std::string& name : c.missing) {
      elements.erase(
          std::find_if(elements.begin(), elements.end(), [&](auto& e) { return e.first == name; }));
    }
    Write(SettingsXml(elements));
    EditorSettings s;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Read(s));
    EXPECT_THAT(testing::internal::GetCapturedStdout(), testing::HasSubstr(c.named));
  }
}

TEST_F(EditorSettingsFile, RefusesWrongTypesAndNonXml) {
  auto replaced = [](const std::string& name, const std::string& text) {
    Elements elements = Without(name);
    elements.emplace_back(name, text);
    return SettingsXml(elements);
  };
  // The reason names the key and what its value must be.
  const std::pair<std::string, std::string> cases[] = {
      {replaced("PenSize", "ten"), "The key \"Editor.PenSize\" is missing or not a whole number."},
      {replaced("CheckLine", "maybe"), "The key \"Editor.CheckLine\" is missing or not true or false."},
      {replaced("MeshComparisonICP", "1e-5x"),
       "The key \"Editor.MeshComparisonICP\" is missing or not a number."},
      {replaced("MeshComparisonICP", "nan"),
       "The key \"Editor.MeshComparisonICP\" is missing or not a number."},
      {replaced("ScanPointZFar", "99999999999"),
       "The key \"Editor.ScanPointZFar\" is missing or not a whole number."},
      {"not xml at all", "The file holds no Editor settings: it is empty or not XML."},
      {"", "The file holds no Editor settings: it is empty or not XML."},
  };
  for (const auto& [xml, reason] : cases) {
    Write(xml);
    EditorSettings s;
    std::string said;
    // A parser of its own, as at start-up: one that cannot parse keeps its tree.
    ulvo::XmlParser3D parser;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ReadEditorSettings(parser, path_, s, &said)) << xml;
    EXPECT_NE(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(said, reason) << xml;
  }
}

// A settings file that is not there, or not a regular file (a FIFO would
// block the reader), is refused at once with that reason, not with the
// first key's.
TEST_F(EditorSettingsFile, FileThatCannotBeOpenedIsToldAsSuch) {
  const std::string reason = "The file cannot be opened: it is missing, unreadable or not a regular file.";
  const struct {
    const char* name;
    void (*make)(const std::string& path);
  } cases[] = {
      {"missing", [](const std::string&) {}},
      {"fifo", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"folder", [](const std::string& path) { fs::create_directory(path); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    path_ = (dir_.Path() / (std::string(c.name) + ".xml")).string();
    c.make(path_);
    EditorSettings s;
    std::string said;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ReadEditorSettings(parser_, path_, s, &said));
    EXPECT_THAT(testing::internal::GetCapturedStdout(), testing::HasSubstr(reason));
    EXPECT_EQ(said, reason);
  }
}

// A language index other than 0 and 1 names no text table: the guide page
// would be blank and the edit page's Home would not ask about an unsaved
// mesh. It reads as English with one line saying so.
TEST_F(EditorSettingsFile, LanguageIndexOutsideTheTwoLanguagesReadsAsEnglish) {
  const std::vector<std::pair<std::string, int>> cases = {{"2", 0}, {"7", 0}, {"-1", 0}, {"1", 1}, {"0", 0}};
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    Elements elements = Without("LanguageIndex");
    elements.emplace_back("LanguageIndex", text);
    Write(SettingsXml(elements));
    EditorSettings s;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Read(s));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(s.LanguageIndex, expected);
    EXPECT_EQ(log, expected == std::stoi(text) ? ""
                                               : "Editor.LanguageIndex " + text +
                                                     " is not a language (0 English, 1 Traditional "
                                                     "Chinese); starting in English\n");
  }
}

// The saved file as another reader sees it: element order kept, 16 values
// from the settings (SmoothTimes from the knob, SizeMode from the size name),
// the five unsaved texts untouched.
TEST_F(EditorSettingsFile, SaveKeepsOrderAndUnsavedTexts) {
  Write(SettingsXml(kFileElements));
  EditorSettings s;
  ASSERT_TRUE(Read(s));
  s.PenSize = 33;
  s.CheckSurface = true;
  s.LanguageIndex = 1;
  s.SmoothTimes = 99;  // the knob wins
  s.SizeMode = 0;      // the size name wins
  s.MeshComparisonICP = 0.5f;
  s.ResolutionMode = 0;
  s.ScanPointZFar = 1;
  ASSERT_TRUE(Save(s, 417, "large"));

  Elements expected = {{"root", "Editor"}};
  for (const auto& [name, text] : kFileElements) expected.emplace_back(name, "'" + text + "'");
  auto set = [&](const std::string& name, const std::string& text) {
    for (auto& element : expected) {
      if (element.first == name) element.second = "'" + text + "'";
    }
  };
  set("PenSize", "33");
  set("CheckSurface", "true");
  set("LanguageIndex", "1");
  set("SmoothTimes", "417");
  set("SizeMode", "3");
  set("CheckLight", "true");
  set("RemindScan", "true");
  EXPECT_EQ(ReadWithPython(path_), expected);

  // And the program reads its own file back.
  ulvo::XmlParser3D again;
  EditorSettings back;
  ASSERT_TRUE(ReadEditorSettings(again, path_, back));
  EXPECT_EQ(back.PenSize, 33);
  EXPECT_EQ(back.SizeMode, 3);
  EXPECT_EQ(back.SmoothTimes, 417);
}

TEST_F(EditorSettingsFile, SizeNamesSaveAsTheirIndex) {
  const std::pair<const char*, const char*> cases[] = {{"default", "'0'"}, {"small", "'1'"},
                                                       {"medium", "'2'"},  {"large", "'3'"},
                                                       {"huge", "'0'"},    {"", "'0'"}};
  for (const auto& [name, index] : cases) {
    Write(SettingsXml(kFileElements));
    EditorSettings s;
    ASSERT_TRUE(Read(s));
    ASSERT_TRUE(Save(s, 5, name));
    const Elements read = ReadWithPython(path_);
    EXPECT_THAT(read, testing::Contains(std::make_pair(std::string("SizeMode"), std::string(index)))) << name;
  }
}

// Indentation read as text must not pile up: each save after a fresh start
// (a new parser reading the file the last one wrote) keeps the size of the
// first save, whatever the original indentation.
TEST_F(EditorSettingsFile, HundredSavesKeepTheSize) {
  for (const char* indent : {"\n  ", "\r\n\t\t", "\n"}) {
    Write(SettingsXml(kFileElements, indent));
    uintmax_t firstSize = 0;
    for (int save = 0; save < 100; ++save) {
      ulvo::XmlParser3D started;
      EditorSettings s;
      ASSERT_TRUE(ReadEditorSettings(started, path_, s));
      s.LanguageIndex = save % 2;  // a different value each time, so every save writes
      ASSERT_TRUE(WriteEditorSettings(started, path_, s, 100 + save % 2, "small"));
      if (save == 0) firstSize = fs::file_size(path_);
      ASSERT_EQ(fs::file_size(path_), firstSize) << "save " << save;
    }
  }
}

// Smaller than any settings file, larger than a log line: a save's new file
// stops part-way as on a full disk, while the test's captured output fits.
constexpr uint64_t kFullDiskBytes = 256;

// A save whose new file cannot be written whole fails: the file keeps its bytes,
// nothing is left beside it, and the next save once there is room again
// writes the same change.
TEST_F(EditorSettingsFile, FailedWriteKeepsTheFileAndRetries) {
  const std::string original = SettingsXml(kFileElements);
  Write(original);
  EditorSettings s;
  ASSERT_TRUE(Read(s));
  s.PenSize = 77;
  testing::internal::CaptureStdout();
  {
    FileSizeLimit fullDisk(kFullDiskBytes);
    EXPECT_FALSE(Save(s));
  }
  EXPECT_THAT(testing::internal::GetCapturedStdout(), testing::HasSubstr("set_edit.xml"));
  EXPECT_EQ(test_support::ReadFile(path_), original);
  EXPECT_EQ(FolderEntries(), std::set<std::string>{"set_edit.xml"});

  EXPECT_TRUE(Save(s));
  EXPECT_THAT(ReadWithPython(path_),
              testing::Contains(std::make_pair(std::string("PenSize"), std::string("'77'"))));
  EXPECT_EQ(FolderEntries(), std::set<std::string>{"set_edit.xml"});
}

// The save's new file is opened once and written through the descriptor
// that holds its lock: where a flock is mandatory (SMB) a second descriptor
// opened by name could not write it.
TEST_F(EditorSettingsFile, SaveWritesItsNewFileOnlyThroughTheLockedDescriptor) {
  Write(SettingsXml(kFileElements));
  EditorSettings s;
  ASSERT_TRUE(Read(s));
  s.PenSize = 31;
  test_support::FileOpens opens(dir_.Path().string());
  ASSERT_TRUE(opens.watching());
  ASSERT_TRUE(Save(s));
  EXPECT_EQ(test_support::NewFileOpens(opens.Take()), std::vector<int>{1});
  EXPECT_THAT(ReadWithPython(path_),
              testing::Contains(std::make_pair(std::string("PenSize"), std::string("'31'"))));
  EXPECT_EQ(FolderEntries(), std::set<std::string>{"set_edit.xml"});
}

// Saving values equal to those in the file writes nothing: with no room for
// a new file the unchanged save still succeeds.
TEST_F(EditorSettingsFile, UnchangedValuesAreNotWritten) {
  Write(SettingsXml(kFileElements));
  EditorSettings s;
  ASSERT_TRUE(Read(s));
  ASSERT_TRUE(Save(s, 0, "small"));  // normalises "1" to "true" once
  const std::string saved = test_support::ReadFile(path_);
  testing::internal::CaptureStdout();
  {
    FileSizeLimit fullDisk(kFullDiskBytes);
    EXPECT_TRUE(Save(s, 0, "small"));
    s.BuzzerActive = true;
    EXPECT_FALSE(Save(s, 0, "small"));
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(test_support::ReadFile(path_), saved);
}

}  // namespace
