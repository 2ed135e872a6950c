#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "platform/process.h"
#include "platform/spawn_service.h"
#include "support/file_opens.h"
#include "support/file_size_limit.h"
#include "support/mesh_shapes.h"
#include "support/process_end.h"
#include "support/without_file_override.h"
#include "workspace/glb_checks.h"
#include "workspace/mesh_checks.h"
#include "workspace/mesh_export.h"
#include "workspace/workspace_fixture.h"

namespace {

namespace fs = std::filesystem;
using test_support::MeshData;
constexpr std::chrono::minutes kGenerous(5);

// A bumpy closed surface in millimetres, with colours and normals as asked;
// one normal is zero, as a degenerate spot of a scan leaves it.
MeshData Surface(bool colours, bool normals) {
  MeshData m = test_support::Icosphere(2);
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    Point3f& p = m.vertices[i];
    p = {p.x * 40.0f + 12.5f, p.y * 25.0f - 7.0f, p.z * 30.0f + 250.0f};
    if (colours) m.colors.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 128});
    if (normals) m.normals.push_back(i == 3 ? Point3f{0, 0, 0} : Point3f{p.x, p.y, p.z - 250.0f});
  }
  return m;
}

// What a folder holds, below it: each file's bytes and each folder as
// "<folder>", by relative path; without the names of skip at its top.
std::map<std::string, std::string> FolderContents(const fs::path& folder, const std::set<std::string>& skip) {
  std::map<std::string, std::string> contents;
  for (auto entry = fs::recursive_directory_iterator(folder); entry != fs::recursive_directory_iterator();
       ++entry) {
    if (entry.depth() == 0 && skip.count(entry->path().filename().string()) != 0) {
      entry.disable_recursion_pending();
      continue;
    }
    const std::string name = fs::relative(entry->path(), folder).string();
    contents[name] = entry->is_directory() ? "<folder>" : test_support::ReadFile(entry->path());
  }
  return contents;
}

class GlbConverter : public WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    fs::copy_file(ConverterScript(), Work() / "main.py");
    platform::InstallSpawnService(nullptr);
    ::unsetenv(platform::kSpawnScriptVariable);
    // The converter's folders are made in a temporary folder of the test's.
    if (const char* tmp = std::getenv("TMPDIR")) savedTmp_ = tmp;
    ::setenv("TMPDIR", temporary_.Path().c_str(), 1);
  }
  void TearDown() override {
    if (savedTmp_) {
      ::setenv("TMPDIR", savedTmp_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    platform::InstallSpawnService(nullptr);
    WorkspaceTest::TearDown();
  }

  // Runs main.py in the work folder; its exit status.
  int Convert() { return platform::RunProgram({"python3", "main.py"}, Work().string(), kGenerous); }

  // The validator finds no error and assimp reads data's counts and bounds
  // in metres.
  void ExpectValidGlbOf(const MeshData& data, const fs::path& glb) {
    ASSERT_TRUE(fs::is_regular_file(glb));
    if (HaveValidator()) {
      const ValidatorReport check = ValidateGlb(glb.string());
      EXPECT_EQ(check.status, 0) << check.report;
    } else {
      ADD_FAILURE() << "gltf-validator is missing: run scripts/setup";
    }
    ASSERT_TRUE(test_support::AssimpInstalled());
    const AssimpSummary theirs = AssimpInfo(glb.string());
    ASSERT_TRUE(theirs.read);
    EXPECT_EQ(theirs.vertices, static_cast<int>(data.vertices.size()));
    EXPECT_EQ(theirs.faces, static_cast<int>(data.triangles.size()));
    double min[3], max[3];
    Bounds(data, min, max);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(theirs.min[k], min[k] * 0.001, 1e-6);
      EXPECT_NEAR(theirs.max[k], max[k] * 0.001, 1e-6);
    }
  }

  // Saves slot 0 with the GLB filter under the name the user types (without
  // extension); the box lines shown. The log goes to log when given.
  std::vector<std::string> SaveAsGlb(const fs::path& typed, std::string* log = nullptr) {
    Answer({typed.string() + " #6", "IDOK"});
    CapturedStdout out;
    ExportMesh();
    const std::string output = out.Take();
    if (log != nullptr) *log = output;
    return LinesStartingWith(output, "[dialog] MessageBox");
  }
  std::vector<std::string> SaveAsGlb() { return SaveAsGlb(SaveFolder() / "model"); }

  // The work folder as the user left it: what a save must not change.
  std::map<std::string, std::string> WorkFolderContents() {
    return FolderContents(Work(), {"saved", "dialogs.txt"});
  }

  // Whether the folders the converter worked in are gone.
  bool ConverterFoldersGone() const { return fs::is_empty(temporary_.Path()); }

  test_support::TempFolder temporary_;

 private:
  std::optional<std::string> savedTmp_;
};

TEST_F(GlbConverter, WritesValidGlbWithAndWithoutColoursAndNormals) {
  for (const bool colours : {false, true}) {
    for (const bool normals : {false, true}) {
      SCOPED_TRACE(testing::Message() << "colours " << colours << ", normals " << normals);
      const MeshData surface = Surface(colours, normals);
      ASSERT_TRUE(
          ExportFile((Work() / "test.ply").c_str(), test_support::MakeMesh(surface).get(), kExportPlyAscii));
      ASSERT_EQ(Convert(), 0);
      ExpectValidGlbOf(surface, Work() / "test.glb");
      fs::remove(Work() / "test.glb");
    }
  }
}

// Empty, missing, truncated and hostile inputs end with a failure status and
// leave no output, not even a partial one.
TEST_F(GlbConverter, UnreadableOrEmptyInputFailsWithoutOutput) {
  const std::string header =
      "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
      "element face 1\nproperty list uchar int vertex_index\nend_header\n";
  const std::string inputs[] = {
      "",
      "ply\nformat ascii 1.0\nelement vertex 0\nproperty float x\nproperty float y\nproperty float z\n"
      "element face 0\nproperty list uchar int vertex_index\nend_header\n",
      header + "0 0 0\n1 0 0\n",                    // ends early
      header + "0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n",    // index past the vertices
      header + "0 0 0\n1 0 0\nnan 1 0\n3 0 1 2\n",  // not finite
      header + "0 0 0\n1 0 0\n0 1 0\n2 0 1\n",      // no triangle
      "ply\nformat binary_little_endian 1.0\nend_header\n",
      "solid x\nendsolid x\n",
  };
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    test_support::WriteFile(Work() / "test.ply", input);
    EXPECT_NE(Convert(), 0);
    EXPECT_FALSE(fs::exists(Work() / "test.glb"));
    EXPECT_FALSE(fs::exists(Work() / "test.glb.part"));
  }
  fs::remove(Work() / "test.ply");
  EXPECT_NE(Convert(), 0);
  EXPECT_FALSE(fs::exists(Work() / "test.glb"));
}

// The whole save: slot 0 as GLB beside the other saves, replacing an older
// file of that name through the one descriptor that holds the new file's
// lock; the converter's folder goes.
TEST_F(GlbConverter, ExportReplacesTheChosenFileAndLeavesNothingBehind) {
  const MeshData surface = Surface(true, true);
  LoadSlot0(surface);
  test_support::WriteFile(SaveFolder() / "model.glb", "an older model");
  test_support::FileOpens opens(SaveFolder().string());
  ASSERT_TRUE(opens.watching());
  EXPECT_TRUE(SaveAsGlb().empty());
  EXPECT_EQ(test_support::NewFileOpens(opens.Take()), std::vector<int>{1});
  EXPECT_TRUE(isMeshSaved);
  ExpectValidGlbOf(surface, SaveFolder() / "model.glb");
  EXPECT_TRUE(ConverterFoldersGone());
  EXPECT_FALSE(fs::exists(Work() / "test.ply"));
  EXPECT_FALSE(fs::exists(Work() / "test.glb"));
  EXPECT_FALSE(fs::exists(Work() / "model.glb"));
}

// The converter runs in a new folder of its own, made in the temporary
// folder and removed after it, with main.py named by its whole path: the
// user's files named test.ply and test.glb in the work folder, folders of
// those names, and a work folder that takes no files change nothing.
TEST_F(GlbConverter, TheConverterWorksInAFolderOfItsOwnAndLeavesTheWorkFolderAlone) {
  // main.py records where it runs, then converts as the delivered one does.
  const fs::path ranIn = SaveFolder() / "ran-in";
  const std::string recordFolder = "open('" + ranIn.string() + "', 'w').write(os.getcwd())\n";
  const std::string convert =
      "sys.argv = ['" + ConverterScript().string() + "']\nrunpy.run_path(sys.argv[0], run_name='__main__')\n";
  test_support::WriteFile(Work() / "main.py", "import os, runpy, sys\n" + recordFolder + convert);
  const MeshData surface = Surface(true, false);
  const struct {
    const char* name;
    bool files;
    bool folders;
    bool readOnly;
  } cases[] = {
      {"the user's files named as the converter's", true, false, false},
      {"folders named as the converter's files", false, true, false},
      {"a work folder that takes no files", false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"test.ply", "test.glb"}) {
      if (c.files) test_support::WriteFile(Work() / name, std::string("the user's own ") + name);
      if (c.folders) test_support::WriteFile(Work() / name / "kept", "a file in a folder of the user's");
    }
    LoadSlot0(surface);
    isMeshSaved = false;
    fs::remove(SaveFolder() / "model.glb");
    const std::map<std::string, std::string> before = WorkFolderContents();
    std::vector<std::string> boxes;
    {
      if (c.readOnly) fs::permissions(Work(), fs::perms::owner_read | fs::perms::owner_exec);
      test_support::WithoutFileOverride withoutOverride;
      boxes = SaveAsGlb();
    }
    fs::permissions(Work(), fs::perms::owner_all);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_TRUE(isMeshSaved);
    ExpectValidGlbOf(surface, SaveFolder() / "model.glb");
    EXPECT_EQ(WorkFolderContents(), before);
    const fs::path folder = test_support::ReadFile(ranIn);
    EXPECT_EQ(folder.parent_path(), temporary_.Path()) << folder;
    EXPECT_TRUE(ConverterFoldersGone());
    for (const char* name : {"test.ply", "test.glb"}) fs::remove_all(Work() / name);
  }
}

// A GLB saved as test.glb in the work folder stays there, whole, and a
// test.ply beside it is left as it was.
TEST_F(GlbConverter, ASaveToTestGlbInTheWorkFolderIsKept) {
  const MeshData surface = Surface(false, true);
  LoadSlot0(surface);
  test_support::WriteFile(Work() / "test.ply", "the user's own test.ply");
  std::string log;
  EXPECT_TRUE(SaveAsGlb(Work() / "test", &log).empty());
  EXPECT_NE(log.find("Export file : " + (Work() / "test.glb").string() + "\n"), std::string::npos) << log;
  EXPECT_TRUE(isMeshSaved);
  ExpectValidGlbOf(surface, Work() / "test.glb");
  EXPECT_EQ(test_support::ReadFile(Work() / "test.ply"), "the user's own test.ply");
  EXPECT_TRUE(ConverterFoldersGone());
}

// A converter that cannot run, fails, hangs or writes nothing is no save,
// and a test.glb of the work folder never passes for the new export.
TEST_F(GlbConverter, ExportWithoutAConverterResultShowsWhyAndSavesNothing) {
  struct Case {
    const char* spawn;
    const char* why;
  };
  const Case cases[] = {
      {"exit 0", "ended without writing test.glb"},
      {"exit 1", "failed (exit status 1)"},
      {"timed-out", "did not finish within 300 seconds"},
      {"not-started", "python3 could not be started"},
      {"signalled", "ended by a signal"},
  };
  LoadSlot0(Surface(true, false));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spawn);
    test_support::WriteFile(Work() / "test.glb", "left by an earlier run");
    platform::InstallSpawnService(platform::MakeScriptedSpawn({c.spawn}));
    isMeshSaved = false;
    const std::vector<std::string> boxes = SaveAsGlb();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(c.why), std::string::npos) << boxes[0];
    EXPECT_FALSE(isMeshSaved);
    EXPECT_FALSE(fs::exists(SaveFolder() / "model.glb"));
    EXPECT_EQ(test_support::ReadFile(Work() / "test.glb"), "left by an earlier run");
    EXPECT_FALSE(fs::exists(Work() / "test.ply"));
    EXPECT_TRUE(ConverterFoldersGone());
  }
}

// A converter that fails after it wrote a part of test.glb and started a
// process of its own: the save says why, and neither its files nor that
// process stay behind.
TEST_F(GlbConverter, FailedConverterLeavesNoFilesAndNoProcessBehind) {
  test_support::WriteFile(Work() / "main.py",
                          "import subprocess, sys\n"
                          "helper = subprocess.Popen(['sleep', '600'])\n"
                          "open('" +
                              (Work() / "helper.pid").string() +
                              "', 'w').write(str(helper.pid) + '\\n')\n"
                              "open('test.glb', 'wb').write(b'glTF partial')\n"
                              "sys.exit(1)\n");
  LoadSlot0(Surface(true, false));
  const std::vector<std::string> boxes = SaveAsGlb();
  const pid_t helper =
      test_support::ProcessIdFromFile((Work() / "helper.pid").string(), std::chrono::seconds(0));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("failed (exit status 1)"), std::string::npos) << boxes[0];
  EXPECT_FALSE(isMeshSaved);
  EXPECT_TRUE(ConverterFoldersGone());
  EXPECT_FALSE(fs::exists(SaveFolder() / "model.glb"));
  ASSERT_GT(helper, 0);
  EXPECT_TRUE(test_support::ProcessEndsWithin(helper, std::chrono::seconds(60)));
  test_support::KillLeftover(helper);
}

// A disk that fills while the converter's output is copied into place: the
// box names the reason, not "Input/output error", and the older file stays.
// The file size limit stands in for the full disk; the converter lifts it
// for itself, so only the copy meets it.
TEST_F(GlbConverter, FullDiskWhileCopyingTheResultNamesTheReason) {
  test_support::WriteFile(Work() / "main.py",
                          "import resource\n"
                          "_, hard = resource.getrlimit(resource.RLIMIT_FSIZE)\n"
                          "resource.setrlimit(resource.RLIMIT_FSIZE, (hard, hard))\n"
                          "open('test.glb', 'wb').write(b'glTF' + bytes(200000))\n");
  LoadSlot0(Surface(false, false));
  test_support::WriteFile(SaveFolder() / "model.glb", "an older model");
  std::vector<std::string> boxes;
  {
    FileSizeLimit limit(100000);
    boxes = SaveAsGlb();
  }
  const std::string destination = (SaveFolder() / "model.glb").string();
  EXPECT_EQ(boxes, std::vector<std::string>(
                       1, "[dialog] MessageBox | Save File | The model was not saved: " + destination +
                              " could not be written.\\ncannot write " + destination +
                              ": File too large | MB_OK|MB_ICONWARNING | IDOK"));
  EXPECT_EQ(test_support::ReadFile(SaveFolder() / "model.glb"), "an older model");
  EXPECT_TRUE(ConverterFoldersGone());
}

// No python3 on the path: the real launch fails at once with the message.
TEST_F(GlbConverter, ExportWithoutPythonEndsInBoundedTimeWithTheMessage) {
  LoadSlot0(Surface(false, false));
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  ::setenv("PATH", (Work() / "empty-bin").c_str(), 1);
  const auto start = std::chrono::steady_clock::now();
  const std::vector<std::string> boxes = SaveAsGlb();
  const auto took = std::chrono::steady_clock::now() - start;
  ::setenv("PATH", path.c_str(), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("python3 could not be started"), std::string::npos) << boxes[0];
  EXPECT_LT(took, kGenerous);
  EXPECT_FALSE(isMeshSaved);
  EXPECT_FALSE(fs::exists(SaveFolder() / "model.glb"));
}

}  // namespace
