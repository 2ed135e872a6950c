/*
 * Tests ulvo::JsonParser and ulvo::XmlParser3D, which behave as Boost property trees themselves.
 * Each Read replaces the parser's own tree and returns it; JSON failures throw json_parser_error,
 * while XML read failures print their message and keep the previous tree. Writes are checked for
 * exact layout, round trips are compared by their leaves, and write failures (missing folders,
 * mixed nodes, a size limit) are checked for exception type and message. Reads that could crash or
 * block, such as deep nesting, folders and FIFOs, run in a child process, so a crash or hang
 * becomes a failed outcome instead of ending the test program.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "camhub.h"
#include "support/child_process.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace {

namespace pt = boost::property_tree;

// Every leaf as "path=value", in document order: two trees with the same
// leaves hold the same settings, whatever whitespace a writer added around
// inner nodes.
void CollectLeaves(const pt::ptree& tree, const std::string& prefix, std::vector<std::string>& leaves) {
  // A node with no children is a leaf and its data is recorded; an inner node's own data is never
  // recorded. Example: {"b": {"c": "2"}} gives the single entry "/b/c=2".
  if (tree.empty()) {
    leaves.push_back(prefix + "=" + tree.data());
    return;
  }
  // Keys are joined with "/", and repeated keys each give their own entry, so duplicates are
  // compared too.
  for (const auto& child : tree) CollectLeaves(child.second, prefix + "/" + child.first, leaves);
}

std::vector<std::string> Leaves(const pt::ptree& tree) {
  std::vector<std::string> leaves;
  CollectLeaves(tree, "", leaves);
  return leaves;
}

// The same, sorted: the XML writer puts attributes first.
std::vector<std::string> SortedLeaves(const pt::ptree& tree) {
  std::vector<std::string> leaves = Leaves(tree);
  std::sort(leaves.begin(), leaves.end());
  return leaves;
}

TEST(JsonParser, ReadOfMissingFileThrowsCannotOpenFile) {
  test_support::TempFolder dir;
  ulvo::JsonParser parser;
  try {
    parser.Read((dir.Path() / "absent.json").string());
    // Reached only when Read returns normally; the catch below accepts only json_parser_error, so
    // any other exception also fails the test.
    FAIL() << "no exception";
  } catch (const pt::json_parser_error& e) {
    EXPECT_NE(std::string(e.what()).find("cannot open file"), std::string::npos) << e.what();
    EXPECT_EQ(e.line(), 0u);
  }
}

TEST(JsonParser, SecondReadReplacesTreeAndParseErrorKeepsIt) {
  test_support::TempFolder dir;
  ulvo::JsonParser parser;
  parser.Read(dir.Write("a.json", R"({"a": 1, "shared": "first"})"));
  // The result of the second Read holds none of the first file's keys, and the parser itself loses
  // "shared": the tree is replaced, not merged.
  const ulvo::ptree second = parser.Read(dir.Write("b.json", R"({"b": {"c": "2"}})"));
  EXPECT_FALSE(second.get_optional<std::string>("a"));
  EXPECT_EQ(second.get<int>("b.c"), 2);
  EXPECT_FALSE(parser.get_optional<std::string>("shared"));

  // The document is cut off mid-value, so Read throws, and the tree from b.json is still there
  // afterwards.
  EXPECT_THROW(parser.Read(dir.Write("bad.json", R"({"b": )")), pt::json_parser_error);
  EXPECT_EQ(parser.get<int>("b.c"), 2);
}

TEST(JsonParser, WritesPrettyJsonThatReadsBack) {
  test_support::TempFolder dir;
  ulvo::ptree tree;
  tree.put("camera", "QS10");
  tree.put("stream.width", 1280);
  const std::string path = (dir.Path() / "out.json").string();
  ulvo::JsonParser().Write(path, tree);
  // Boost's JSON writer stores every value as a string, so 1280 comes out quoted; indents are four
  // spaces and the text ends in a newline.
  EXPECT_EQ(test_support::ReadFile(path),
            "{\n    \"camera\": \"QS10\",\n    \"stream\": {\n        \"width\": \"1280\"\n    }\n}\n");
  EXPECT_EQ(Leaves(ulvo::JsonParser().Read(path)), Leaves(tree));
}

TEST(JsonParser, WriteFailuresThrowWithTheirMessages) {
  test_support::TempFolder dir;
  ulvo::ptree fine;
  fine.put("a", 1);
  try {
    // Two missing folders make the file impossible to create, so the open fails before anything is
    // written.
    ulvo::JsonParser().Write((dir.Path() / "no" / "such" / "dir.json").string(), fine);
    FAIL() << "no exception";
  } catch (const pt::json_parser_error& e) {
    EXPECT_NE(std::string(e.what()).find("cannot open file"), std::string::npos) << e.what();
  }
  // A node with both a value and children has no JSON form.
  ulvo::ptree mixed;
  mixed.put("a", "value");
  // Putting a.b under a key that already holds "value" gives node a both data and a child.
  mixed.put("a.b", "child");
  try {
    ulvo::JsonParser().Write((dir.Path() / "mixed.json").string(), mixed);
    FAIL() << "no exception";
  } catch (const pt::json_parser_error& e) {
    EXPECT_NE(std::string(e.what()).find("ptree contains data that cannot be represented in JSON format"),
              std::string::npos)
        << e.what();
  }
}

TEST(XmlParser3D, ReadOfMissingFilePrintsAndReturnsEmptyThenGoodFileReads) {
  test_support::TempFolder dir;
  ulvo::XmlParser3D parser;
  // The missing file is printed about, not thrown, so stdout is captured to check the message.
  testing::internal::CaptureStdout();
  const ulvo::ptree missing = parser.Read((dir.Path() / "absent.xml").string());
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(missing.empty());
  EXPECT_NE(printed.find("cannot open file"), std::string::npos) << printed;
  EXPECT_EQ(printed.back(), '\n');

  // The same parser reads normally after a failed open, so the failure left nothing that blocks
  // later reads.
  const ulvo::ptree good = parser.Read(dir.Write("good.xml", "<Editor><ViewMode>2</ViewMode></Editor>"));
  EXPECT_EQ(good.get<int>("Editor.ViewMode"), 2);
}

TEST(XmlParser3D, MalformedFileKeepsPreviousTree) {
  test_support::TempFolder dir;
  ulvo::XmlParser3D parser;
  parser.Read(dir.Write("good.xml", "<a><b>1</b></a>"));
  testing::internal::CaptureStdout();
  // The close tag </a> meets the open <b>, which makes the file malformed.
  const ulvo::ptree after = parser.Read(dir.Write("bad.xml", "<a><b>1</a>"));
  EXPECT_FALSE(testing::internal::GetCapturedStdout().empty());
  EXPECT_EQ(after.get<int>("a.b"), 1);
  EXPECT_EQ(parser.get("a.b"), "1");
}

TEST(XmlParser3D, SecondReadReplacesTree) {
  test_support::TempFolder dir;
  ulvo::XmlParser3D parser;
  parser.Read(dir.Write("one.xml", "<one>1</one>"));
  const ulvo::ptree second = parser.Read(dir.Write("two.xml", "<two>2</two>"));
  EXPECT_FALSE(second.get_child_optional("one"));
  // get without a default throws ptree_bad_path for a path that the second file did not contain.
  EXPECT_THROW(parser.get("one"), pt::ptree_bad_path);
}

TEST(XmlParser3D, WriteThenReadGivesSameLeavesWithUtf8DeclarationAndTabs) {
  test_support::TempFolder dir;
  ulvo::ptree tree;
  tree.put("Editor.LanguageIndex", 1);
  tree.put("Editor.Brush.Size", "12.5");
  // Children under <xmlattr> become attributes of Editor, which is why the expected text starts
  // with <Editor version="3">.
  tree.put("Editor.<xmlattr>.version", "3");
  tree.put("Editor.Name", "\xe5\xbd\xa9\xe8\x89\xb2");  // UTF-8 text passes through unchanged
  const std::string path = (dir.Path() / "set_edit.xml").string();
  ulvo::XmlParser3D().Write(path, tree);

  const std::string text = test_support::ReadFile(path);
  // rfind from position 0 succeeds only if the text starts with the declaration.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n", 0), 0u) << text;
  EXPECT_NE(
      text.find("\n<Editor version=\"3\">\n\t<LanguageIndex>1</LanguageIndex>\n\t<Brush>\n\t\t<Size>12.5"),
      std::string::npos)
      << text;
  // Equal sorted leaves mean every value, including the UTF-8 name and the <xmlattr> entry, comes
  // back under the same path.
  EXPECT_EQ(SortedLeaves(ulvo::XmlParser3D().Read(path)), SortedLeaves(tree));
}

TEST(XmlParser3D, WriteToUncreatableFileThrows) {
  test_support::TempFolder dir;
  ulvo::ptree tree;
  tree.put("a", 1);
  EXPECT_THROW(ulvo::XmlParser3D().Write((dir.Path() / "no" / "dir.xml").string(), tree),
               pt::xml_parser_error);
}

// A disk that fills up while a settings file is written is a write error,
// not a cut-off file reported as written (the tree is far larger than the
// limit, so the failure comes at the last flush). Both errors are
// file_parser_errors; each writer throws its own type.
TEST(PropertyTreeWrappers, WriteCutOffByAFullDiskThrowsWriteError) {
  ulvo::ptree tree;
  // Each key becomes its own element or member, 200 of them, so the output goes well past the
  // limit of 100.
  for (int i = 0; i < 200; ++i) tree.put("Editor.Key" + std::to_string(i), "value");
  // The name is used both for the trace and as the file suffix; both lambdas capture tree by
  // reference.
  const std::pair<const char*, std::function<void(const std::string&)>> writers[] = {
      {"json", [&](const std::string& path) { ulvo::JsonParser().Write(path, tree); }},
      {"xml", [&](const std::string& path) { ulvo::XmlParser3D().Write(path, tree); }}};
  for (const auto& [name, write] : writers) {
    SCOPED_TRACE(name);
    test_support::TempFolder dir;
    const std::string path = dir.Path(std::string("settings.") + name);
    // Declared inside the loop, so each writer runs under its own limit of 100.
    FileSizeLimit limit(100);
    try {
      write(path);
      FAIL() << "no exception";
    } catch (const pt::file_parser_error& e) {
      EXPECT_EQ(e.message(), "write error");
      // The error names the same path that was passed to the writer.
      EXPECT_EQ(e.filename(), path);
    }
  }
}

TEST(XmlParser3D, GetOfAbsentPathThrowsBadPath) {
  ulvo::XmlParser3D parser;
  // A newly built XmlParser3D holds an empty tree, so any path is absent.
  EXPECT_THROW(parser.get("Editor.Missing"), pt::ptree_bad_path);
}

std::string Repeat(const std::string& part, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += part;
  return text;
}

// Far deeper than any stack holds one reader call per level.
constexpr int kHostileLevels = 200000;
// Deeper than any file of ours, yet readable.
constexpr int kFineLevels = 200;

// readable says whether the read must succeed; otherwise it must fail and report "nesting too
// deep".
struct NestingCase {
  const char* name;
  bool xml;
  std::string text;
  bool readable;
};

// Each read runs in a child: before the reader bounded nesting, a hostile
// file overflowed the stack and took the whole program down.
TEST(PropertyTreeWrappers, DeepNestingFailsAsAReadErrorNotACrash) {
  // The hostile texts end without closing, yet they must fail for their depth and not for the
  // early end, because the check looks for "nesting too deep". Brackets inside a JSON string open
  // nothing, so that case reads. The fine JSON case repeats {"a": [ 100 times, which gives 200
  // levels.
  const NestingCase cases[] = {
      {"json arrays", false, Repeat("[", kHostileLevels), false},
      {"json objects", false, Repeat("{\"a\":", kHostileLevels), false},
      {"json brackets in a string", false, "{\"a\": \"" + Repeat("[{\\\"", kHostileLevels) + "\"}", true},
      {"json nested but fine", false,
       Repeat("{\"a\": [", kFineLevels / 2) + "1" + Repeat("]}", kFineLevels / 2), true},
      {"xml elements", true, Repeat("<a>", kHostileLevels), false},
      // Closing-looking text inside attribute values, comments and element
      // text closes nothing.
      {"xml with close marks in values", true, Repeat("<a x=\"/>\" y='</a>'>/><!-- </a> -->", kHostileLevels),
       false},
      {"xml with close marks in cdata", true, Repeat("<a><![CDATA[</a>]]>", kHostileLevels), false},
      // "<!-->" opens a comment that the next "-->" ends; "<?>" likewise.
      {"xml with close marks in a short comment", true, "<r>" + Repeat("<a><!--></a>-->", kHostileLevels),
       false},
      {"xml with close marks in a short instruction", true, "<r>" + Repeat("<a><?></a>?>", kHostileLevels),
       false},
      {"xml nested but fine", true,
       "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ELEMENT a ANY>]>" +
           Repeat("<a k=\"v\"><!-- c --><b/>", kFineLevels) + "x" + Repeat("</a>", kFineLevels),
       true},
  };
  for (const NestingCase& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempFolder dir;
    const std::string path = dir.Write("deep.txt", c.text);
    // The outcome reports whether the child finished, its exit code, the string the lambda
    // returned and its printed log.
    const ChildOutcome outcome = RunInChild([&] {
      if (c.xml) {
        ulvo::XmlParser3D parser;
        // A marker put before Read shows whether a failed read kept the earlier tree, in which
        // case " kept" is appended; a successful read replaces the tree, so its result is exactly
        // "read".
        parser.put("previous", "kept");
        const ulvo::ptree tree = parser.Read(path);
        // XML failures are printed, not thrown, so stdout is flushed before the child returns and
        // the message reaches the log searched below.
        std::cout.flush();
        return std::string(tree.get_child_optional("a") ? "read" : "not read") +
               (tree.get_optional<std::string>("previous") ? " kept" : "");
      }
      try {
        ulvo::JsonParser().Read(path);
        return std::string("read");
      } catch (const pt::json_parser_error& e) {
        return std::string("not read: ") + e.what();
      }
    });
    ASSERT_TRUE(outcome.finished) << Describe(outcome);
    // A stack overflow in the child shows here as an unfinished run or a nonzero exit, not as a
    // crash of the test program.
    ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
    if (c.readable) {
      EXPECT_EQ(outcome.result, "read") << Describe(outcome);
    } else {
      EXPECT_NE(outcome.result.find("not read"), std::string::npos) << Describe(outcome);
      EXPECT_NE((outcome.result + outcome.log).find("nesting too deep"), std::string::npos)
          << Describe(outcome);
    }
  }
}

// A folder is opened fine and then fails every read; a FIFO without a
// writer blocks whoever opens it. Both are files that cannot be opened as
// settings files: JSON reading throws the documented json_parser_error,
// XML reading prints it and keeps the tree. A child, so a hang fails.
TEST(PropertyTreeWrappers, FoldersAndFifosCannotBeOpened) {
  test_support::TempFolder dir;
  std::filesystem::create_directory(dir.Path() / "folder");
  // mkfifo returns 0 on success; mode 0600 restricts the FIFO to its owner.
  ASSERT_EQ(mkfifo((dir.Path() / "fifo").c_str(), 0600), 0);
  // All four combinations run: folder and FIFO, each read as JSON and as XML.
  for (const char* name : {"folder", "fifo"}) {
    for (const bool xml : {false, true}) {
      SCOPED_TRACE(std::string(name) + (xml ? " as xml" : " as json"));
      const std::string path = (dir.Path() / name).string();
      const ChildOutcome outcome = RunInChild(
          [&] {
            if (xml) {
              ulvo::XmlParser3D parser;
              parser.put("previous", "kept");
              const ulvo::ptree tree = parser.Read(path);
              std::cout.flush();
              return std::string(tree.get_optional<std::string>("previous") ? "kept" : "lost");
            }
            try {
              ulvo::JsonParser().Read(path);
              return std::string("read");
            } catch (const pt::json_parser_error& e) {
              return std::string("json_parser_error: ") + e.what();
            }
          },
          std::chrono::seconds(60));
      ASSERT_TRUE(outcome.finished) << Describe(outcome);
      ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
      // The result must start with "kept" for XML or "json_parser_error" for JSON, and the open
      // failure's message must appear in either the exception text or the printed log.
      EXPECT_EQ(outcome.result.rfind(xml ? "kept" : "json_parser_error", 0), 0u) << Describe(outcome);
      EXPECT_NE((outcome.result + outcome.log).find("cannot open file"), std::string::npos)
          << Describe(outcome);
    }
  }
}

TEST(PropertyTreeWrappers, CopiesAreIndependentTrees) {
  ulvo::JsonParser json;
  json.put("a", 1);
  // The copy constructor gives jsonCopy its own tree, so setting a to 2 there leaves json's a at
  // 1.
  ulvo::JsonParser jsonCopy(json);
  jsonCopy.put("a", 2);
  EXPECT_EQ(json.get<int>("a"), 1);
  ulvo::XmlParser3D xml;
  xml.put("b", "x");
  ulvo::XmlParser3D xmlCopy;
  // Copy assignment works the same way: a later put on xml does not reach xmlCopy.
  xmlCopy = xml;
  xml.put("b", "y");
  EXPECT_EQ(xmlCopy.get("b"), "x");
}

}  // namespace
