#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>

#include "platform/process.h"
#include "platform/spawn_service.h"
#include "support/file_size_limit.h"
#include "support/mesh_shapes.h"
#include "support/process_end.h"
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

class GlbConverter : public WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    fs::copy_file(ConverterScript(), Work() / "main.py");
    platform::InstallSpawnService(nullptr);
    ::unsetenv(platform::kSpawnScriptVariable);
  }
  void TearDown() override {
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

  // Saves slot 0 as "model" with the GLB filter; the box lines shown.
  std::vector<std::string> SaveAsGlb() {
    Answer({(SaveFolder() / "model #6").string(), "IDOK"});
    CapturedStdout out;
    ExportMesh();
    return LinesStartingWith(out.Take(), "[dialog] MessageBox");
  }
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
// file of that name, the work folder left clean.
TEST_F(GlbConverter, ExportReplacesTheChosenFileAndCleansTheWorkFolder) {
  const MeshData surface = Surface(true, true);
  LoadSlot0(surface);
  test_support::WriteFile(SaveFolder() / "model.glb", "an older model");
  EXPECT_TRUE(SaveAsGlb().empty());
  EXPECT_TRUE(isMeshSaved);
  ExpectValidGlbOf(surface, SaveFolder() / "model.glb");
  EXPECT_FALSE(fs::exists(Work() / "test.ply"));
  EXPECT_FALSE(fs::exists(Work() / "test.glb"));
  EXPECT_FALSE(fs::exists(Work() / "model.glb"));
}

// A converter that cannot run, fails, hangs or writes nothing is no save,
// and a test.glb left by an earlier run never passes for the new export.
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
    EXPECT_FALSE(fs::exists(Work() / "test.glb"));
    EXPECT_FALSE(fs::exists(Work() / "test.ply"));
  }
}

// A converter that fails after it wrote a part of test.glb and started a
// process of its own: the save says why, and neither its files nor that
// process stay behind.
TEST_F(GlbConverter, FailedConverterLeavesNoFilesAndNoProcessBehind) {
  test_support::WriteFile(Work() / "main.py",
                          "import subprocess, sys\n"
                          "helper = subprocess.Popen(['sleep', '600'])\n"
                          "open('helper.pid', 'w').write(str(helper.pid) + '\\n')\n"
                          "open('test.glb', 'wb').write(b'glTF partial')\n"
                          "sys.exit(1)\n");
  LoadSlot0(Surface(true, false));
  const std::vector<std::string> boxes = SaveAsGlb();
  const pid_t helper =
      test_support::ProcessIdFromFile((Work() / "helper.pid").string(), std::chrono::seconds(0));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("failed (exit status 1)"), std::string::npos) << boxes[0];
  EXPECT_FALSE(isMeshSaved);
  EXPECT_FALSE(fs::exists(Work() / "test.glb"));
  EXPECT_FALSE(fs::exists(Work() / "test.ply"));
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
  EXPECT_FALSE(fs::exists(Work() / "test.glb"));
  EXPECT_FALSE(fs::exists(Work() / "test.ply"));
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
