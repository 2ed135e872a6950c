// ulvo::Camera against fake plug-ins: camera.json to plug-in path, the log
// lines of both constructor forms, statuses, forwarding and ownership.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/property_tree/json_parser.hpp>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>

#include "camhub.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// FAKE_CAMERA_DIR is supplied from outside this file. For example, variant "FakeCamera" resolves
// to <dir>/libFakeCamera.so.
std::string FakePlugin(const std::string& variant) {
  return std::string(FAKE_CAMERA_DIR) + "/lib" + variant + ".so";
}

// A root directory with camera.json (unless json is empty) and, when
// variant is given, that fake plug-in at camera/<folder>/<library>.
struct FakeRoot {
  test_support::TempFolder dir;
  fs::path root;

  FakeRoot(const std::string& json, const std::string& folder = "", const std::string& library = "",
           const std::string& variant = "FakeCamera") {
    // The path is made canonical so the expected root and plug-in paths match the working
    // directory as the child process sees it.
    root = fs::canonical(dir.Path());
    if (!json.empty()) dir.Write("camera.json", json);
    if (!folder.empty()) {
      fs::create_directories(root / "camera" / folder);
      // The copy gets the plug-in name that the model maps to. For example, libFakeCamera.so
      // becomes camera/QS10/libDepthCamQS10.so.
      fs::copy_file(FakePlugin(variant), PluginPath(folder, library));
    }
  }

  std::string PluginPath(const std::string& folder, const std::string& library) const {
    return (root / "camera" / folder / library).string();
  }
  // This is the first log line that a construction prints. The status form prints it once and the
  // default form prints it twice.
  std::string RootLine() const { return "[libcamhub] DLL root directory : " + root.string() + "\n"; }
};

std::string CameraJson(const std::string& model) { return "{\"camera\": \"" + model + "\"}"; }

// Constructs the status form in root and reports status and device name.
ChildOutcome ProbeStatusForm(const fs::path& root) {
  return RunInChild([&] {
    // The camera reads camera.json and the plug-in from the working directory, so each child moves
    // into the root first. A failed chdir becomes the result, so the comparison shows it.
    if (chdir(root.c_str()) != 0) return std::string("chdir failed");
    // Both outputs are preset with sentinels: 99 and "untouched" reveal a path that never writes
    // status or name.
    int status = 99;
    char name[ulvo::kDeviceNameBytes] = "untouched";
    { ulvo::Camera camera(status, name); }
    return "status=" + std::to_string(status) + " name=" + name;
  });
}

// One line of the model table. The two constructor forms print differently worded detect lines,
// for example "QD250 Series" in the default form and "QD250 series" in the status form.
struct ModelRow {
  const char* value;
  const char* folder;
  const char* library;
  const char* defaultLine;
  const char* statusLine;
  const char* defaultLoadPrefix;  // null: the default form logs no load line
};

// QD250 and QD280 share one folder and one library. In the default form, QS10's detect line has no
// newline, so its load line follows on the same line of output.
const ModelRow kModelRows[] = {
    {"QS10", "QS10", "libDepthCamQS10.so", "Detect Camera : QS10", "Detect Camera : QS10\n",
     "Load dynamic camera library : "},
    {"QD250", "QD250_QD280", "libDepthCamQD250_QD280.so", "Detect Camera : QD250 Series\n",
     "Detect Camera : QD250 series\n", nullptr},
    {"QD280", "QD250_QD280", "libDepthCamQD250_QD280.so", "Detect Camera : QD250 Series\n",
     "Detect Camera : QD250 series\n", nullptr},
    {"QD200", "QD200", "libDepthCamQD200.so", "Detect Camera : QD200 Series\n",
     "Detect Camera : QD200 series\n", nullptr},
    {"D415", "D415", "libDepthCamD415.so", "Detect Camera : D400 Series\n", "Detect Camera : D400 series\n",
     "Load dynamic camera library: "},
};

// This is what a successful status-form camera logs from creation to destruction: the fake's
// creation, the device name, and then the release of the plug-in object.
const char kCreatedLog[] =
    "fake: CreateCamera\nCreate camera success\nDevice name : FakeCam\nfake: DeleteCamera object\n"
    "fake: ~FakeCamera\n";

TEST(CameraModels, StatusFormLoadsEachModelsPluginWithItsLines) {
  for (const ModelRow& row : kModelRows) {
    SCOPED_TRACE(row.value);
    FakeRoot fake(CameraJson(row.value), row.folder, row.library);
    const ChildOutcome outcome = ProbeStatusForm(fake.root);
    ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
    EXPECT_EQ(outcome.result, "status=0 name=FakeCam");
    // The status form always logs the load line as "Load dynamic camera library : " with a space
    // before the colon. Only the detect line comes from the row.
    EXPECT_EQ(outcome.log, fake.RootLine() + row.statusLine + "Load dynamic camera library : " +
                               fake.PluginPath(row.folder, row.library) + "\n" + kCreatedLog);
  }
}

TEST(CameraModels, DefaultFormPrintsRootTwiceAndItsOwnLines) {
  for (const ModelRow& row : kModelRows) {
    SCOPED_TRACE(row.value);
    FakeRoot fake(CameraJson(row.value), row.folder, row.library);
    const ChildOutcome outcome = RunInChild([&] {
      if (chdir(fake.root.c_str()) != 0) return std::string("chdir failed");
      ulvo::Camera camera;
      // The default form reports nothing itself, so InitCamera's result stands in for success. The
      // fake accepts the init unless told otherwise.
      return std::string(camera.InitCamera("config.json", "") ? "init" : "no init");
    });
    ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
    EXPECT_EQ(outcome.result, "init");
    std::string load;
    if (row.defaultLoadPrefix) load = row.defaultLoadPrefix + fake.PluginPath(row.folder, row.library) + "\n";
    // For QD250, QD280 and QD200 the default form logs no load line, so load stays empty. For D415
    // the prefix has no space before the colon.
    EXPECT_EQ(outcome.log, fake.RootLine() + fake.RootLine() + row.defaultLine + load +
                               "fake: CreateCamera\nCreate camera success\nDevice name : FakeCam\n"
                               "fake: InitCamera config.json\nInitialize specified camera successfully.\n"
                               "fake: DeleteCamera object\nfake: ~FakeCamera\n");
  }
}

TEST(CameraModels, UnlistedValuesAreCameraJsonErrors) {
  // Matching is exact. A lower-case model, a trailing space, a prefix, an empty string and a
  // folder name are all rejected even though a QS10 plug-in is present.
  for (const char* value : {"qs10", "QS10 ", "QS1", "", "QD250_QD280"}) {
    SCOPED_TRACE(value);
    FakeRoot fake(CameraJson(value), "QS10", "libDepthCamQS10.so");
    const ChildOutcome outcome = ProbeStatusForm(fake.root);
    ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
    EXPECT_EQ(outcome.result, "status=-1 name=untouched");
    EXPECT_EQ(outcome.log, fake.RootLine() + "camera.json error\n");
  }
}

// With no camera.json the name is overwritten with a fixed message, and the log carries the full
// path that was tried.
TEST(CameraConstruction, MissingCameraJsonReportsNoCameraType) {
  FakeRoot fake("");
  const ChildOutcome outcome = ProbeStatusForm(fake.root);
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "status=-1 name=No Specified Camera Type!");
  EXPECT_EQ(outcome.log, fake.RootLine() + "ulvo::Camera() can not open file : " +
                             (fake.root / "camera.json").string() + "\n");
}

// A camera.json that is a FIFO nobody writes would block the start for
// ever, and a folder would fail inside the reader: both are files that
// cannot be opened. A generous watchdog turns a hang into a failure.
TEST(CameraConstruction, CameraJsonThatIsNoRegularFileCannotBeOpened) {
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "fifo" : "folder");
    FakeRoot fake("");
    const fs::path json = fake.root / "camera.json";
    if (fifo) {
      ASSERT_EQ(mkfifo(json.c_str(), 0600), 0);
    } else {
      fs::create_directory(json);
    }
    const ChildOutcome outcome = RunInChild(
        [&] {
          if (chdir(fake.root.c_str()) != 0) return std::string("chdir failed");
          int status = 99;
          char name[ulvo::kDeviceNameBytes] = "untouched";
          { ulvo::Camera camera(status, name); }
          return "status=" + std::to_string(status) + " name=" + name;
        },
        std::chrono::seconds(60));
    // A child that hit the watchdog counts as unfinished, so this check fails before the exit code
    // is checked.
    ASSERT_TRUE(outcome.finished) << Describe(outcome);
    ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
    EXPECT_EQ(outcome.result, "status=-1 name=No Specified Camera Type!");
    EXPECT_EQ(outcome.log, fake.RootLine() + "ulvo::Camera() can not open file : " + json.string() + "\n");
  }
}

TEST(CameraConstruction, BadCameraJsonThrowsOutOfTheConstructor) {
  struct Case {
    const char* json;
    const char* thrown;
  };
  // A missing "camera" key and a truncated document each throw a different Boost property tree
  // exception, and neither exception is caught inside the constructor.
  for (const Case& c :
       {Case{R"({"model": "QS10"})", "ptree_bad_path"}, Case{R"({"camera": )", "json_parser_error"}}) {
    SCOPED_TRACE(c.json);
    FakeRoot fake(c.json);
    const ChildOutcome outcome = RunInChild([&] {
      if (chdir(fake.root.c_str()) != 0) return std::string("chdir failed");
      int status = 0;
      char name[ulvo::kDeviceNameBytes] = "";
      try {
        ulvo::Camera camera(status, name);
      } catch (const boost::property_tree::ptree_bad_path&) {
        return std::string("ptree_bad_path");
      } catch (const boost::property_tree::json_parser_error&) {
        return std::string("json_parser_error");
      }
      return std::string("no exception");
    });
    ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
    EXPECT_EQ(outcome.result, c.thrown);
  }
}

TEST(CameraConstruction, AbsentPluginFailsBothForms) {
  FakeRoot fake(CameraJson("QS10"));
  const std::string path = fake.PluginPath("QS10", "libDepthCamQS10.so");
  const ChildOutcome status = ProbeStatusForm(fake.root);
  ASSERT_EQ(status.exitCode, 0) << Describe(status);
  EXPECT_EQ(status.result, "status=-1 name=untouched");
  // rfind with position 0 succeeds only at the start, so this is a prefix check. The loader's own
  // error text follows "GetLasetError return " and is not fixed.
  EXPECT_EQ(status.log.rfind(fake.RootLine() + "Detect Camera : QS10\nLoad dynamic camera library : " + path +
                                 "\nFailed to load library.\nGetLasetError return ",
                             0),
            0u)
      << status.log;
  EXPECT_NE(status.log.find("libDepthCamQS10.so"), std::string::npos);

  // In the default form without a plug-in, every member still returns. xyz keeps its -1 values
  // because the conversion is refused.
  const ChildOutcome scanning = RunInChild([&] {
    if (chdir(fake.root.c_str()) != 0) return std::string("chdir failed");
    ulvo::Camera camera;
    unsigned char bgr[3] = {1, 1, 1};
    unsigned short depth[1] = {1};
    float xyz[3] = {-1, -1, -1};
    convertDepthTo3DWorld(xyz, &camera, RoiRect{0, 0, 1, 1});
    return std::to_string(camera.InitCamera("x.json", "")) + std::to_string(camera.GetFrame(bgr, depth)) +
           (camera.GetSerialNumber() == nullptr ? " null" : " serial") +
           " xyz=" + std::to_string(int(xyz[0]));
  });
  ASSERT_EQ(scanning.exitCode, 0) << Describe(scanning);
  // The two booleans print as digits next to each other: InitCamera gives 0 and GetFrame gives 0,
  // which makes "00".
  EXPECT_EQ(scanning.result, "00 null xyz=-1");
  EXPECT_NE(scanning.log.find("Failed to load library.\n"), std::string::npos) << scanning.log;
  EXPECT_NE(scanning.log.find("convert depth to 3d world error\n"), std::string::npos) << scanning.log;
}

// Each fake variant lacks one exported function. Construction then fails with a message naming
// that function.
TEST(CameraConstruction, PluginLackingAnExportIsALoadFailure) {
  for (const char* missing : {"CreateCamera", "DeleteCamera", "ConvertDepthTo3DWorld"}) {
    SCOPED_TRACE(missing);
    FakeRoot fake(CameraJson("QS10"), "QS10", "libDepthCamQS10.so",
                  std::string("FakeCameraWithout") + missing);
    const std::string path = fake.PluginPath("QS10", "libDepthCamQS10.so");
    const ChildOutcome outcome = RunInChild([&] {
      if (chdir(fake.root.c_str()) != 0) return std::string("chdir failed");
      int status = 0;
      char name[ulvo::kDeviceNameBytes] = "untouched";
      std::string result;
      {
        ulvo::Camera camera(status, name);
        float xyz[3] = {-1, -1, -1};
        convertDepthTo3DWorld(xyz, &camera, RoiRect{});
        result = "status=" + std::to_string(status) + " name=" + name + " xyz=" + std::to_string(int(xyz[0]));
      }
      // The module must be gone again, not left half-bound.
      const bool stillLoaded = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr;
      return result + (stillLoaded ? " loaded" : " unloaded");
    });
    ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
    EXPECT_EQ(outcome.result, "status=-1 name=untouched xyz=-1 unloaded");
    EXPECT_EQ(outcome.log, fake.RootLine() + "Detect Camera : QS10\nLoad dynamic camera library : " + path +
                               "\nFailed to find " + missing +
                               " in camera library.\nconvert depth to 3d world error\n");
  }
}

// FAKE_CAMERA_STATUS=-1 makes the fake report a failed creation.
TEST(CameraConstruction, RefusedCreationDeletesObjectOnceAndConversionIsRefused) {
  FakeRoot fake(CameraJson("QS10"), "QS10", "libDepthCamQS10.so");
  const ChildOutcome outcome = RunInChild([&] {
    if (chdir(fake.root.c_str()) != 0) return std::string("chdir failed");
    setenv("FAKE_CAMERA_STATUS", "-1", 1);
    int status = 0;
    char name[ulvo::kDeviceNameBytes] = "";
    ulvo::Camera camera(status, name);
    float xyz[3] = {-1, -1, -1};
    convertDepthTo3DWorld(xyz, &camera, RoiRect{1, 2, 3, 4});
    return "status=" + std::to_string(status) + " init=" + std::to_string(camera.InitCamera("c.json", "")) +
           " xyz=" + std::to_string(int(xyz[0]));
  });
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "status=-1 init=0 xyz=-1");
  const std::string path = fake.PluginPath("QS10", "libDepthCamQS10.so");
  // The object the fake created is deleted exactly once, before "Create camera fail" is printed.
  // After that, InitCamera and the conversion both refuse.
  EXPECT_EQ(outcome.log, fake.RootLine() + "Detect Camera : QS10\nLoad dynamic camera library : " + path +
                             "\nfake: CreateCamera\nfake: DeleteCamera object\nfake: ~FakeCamera\n"
                             "Create camera fail\nconvert depth to 3d world error\n");
}

TEST(CameraForwarding, MembersReachThePluginObject) {
  FakeRoot fake(CameraJson("QS10"), "QS10", "libDepthCamQS10.so");
  const ChildOutcome outcome = RunInChild([&] {
    if (chdir(fake.root.c_str()) != 0) return std::string("chdir failed");
    // FAKE_CAMERA_INIT=0 makes the fake refuse InitCamera, while GetFrame and the conversion still
    // answer.
    setenv("FAKE_CAMERA_INIT", "0", 1);
    int status = 0;
    char name[ulvo::kDeviceNameBytes] = "";
    ulvo::Camera camera(status, name);
    std::string result = "init=" + std::to_string(camera.InitCamera("refused.json", "unused"));
    unsigned char bgr[3] = {};
    unsigned short depth[1] = {};
    const bool read = camera.GetFrame(bgr, depth);
    result += " frame=" + std::to_string(read) + " bgr=" + std::to_string(bgr[0]) + std::to_string(bgr[1]) +
              std::to_string(bgr[2]) + " depth=" + std::to_string(depth[0]);
    float xyz[3] = {};
    convertDepthTo3DWorld(xyz, &camera, RoiRect{10, 20, 30, 40});
    result +=
        " xyz=" + std::to_string(int(xyz[0])) + std::to_string(int(xyz[1])) + std::to_string(int(xyz[2]));
    return result;
  });
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  // The digits run together. The fake writes bgr 7, 8, 9, depth 1234 and xyz 1, 2, 3, and the
  // result shows they arrive unchanged.
  EXPECT_EQ(outcome.result, "init=0 frame=1 bgr=789 depth=1234 xyz=123");
  // A refused initialisation prints no success line.
  EXPECT_EQ(outcome.log.find("Initialize specified camera successfully."), std::string::npos);
  // The ROI reaches the plug-in exactly as passed, and the three calls occur in the order made.
  EXPECT_NE(outcome.log.find("fake: InitCamera refused.json\nfake: GetFrame\n"
                             "fake: ConvertDepthTo3DWorld object roi 10 20 30 40\n"),
            std::string::npos)
      << outcome.log;
}

// The serial text is read only after the camera and its module are released, so the returned
// buffer must not live in the plug-in.
TEST(CameraForwarding, SerialTextSurvivesTheCameraAndItsModule) {
  FakeRoot fake(CameraJson("QS10"), "QS10", "libDepthCamQS10.so");
  const ChildOutcome outcome = RunInChild([&] {
    if (chdir(fake.root.c_str()) != 0) return std::string("chdir failed");
    setenv("FAKE_CAMERA_SERIAL", "SN-42", 1);
    const char* serial = nullptr;
    {
      ulvo::Camera camera;
      serial = camera.GetSerialNumber();
    }
    std::string text = serial != nullptr ? serial : "null";
    // The caller owns the returned text and frees it with delete[].
    delete[] serial;
    return text;
  });
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "SN-42");
}

// Two owners of one module and plug-in object would both release them.
static_assert(!std::is_copy_constructible_v<ulvo::Camera> && !std::is_copy_assignable_v<ulvo::Camera>,
              "ulvo::Camera owns its plug-in");

// Every way to end without a camera object says why, for the user's box,
// and a later InitCamera carries it; a made camera has no load failure.
TEST(CameraConstruction, LoadFailureSaysWhyNoCameraWasMade) {
  // prepare builds this case's camera.json and plug-in state. says may contain one <root> marker,
  // which is replaced by the real root.
  struct Case {
    const char* name;
    void (*prepare)(const FakeRoot& fake);
    const char* status;  // FAKE_CAMERA_STATUS
    std::string says;    // the load failure after the root's path
  };
  // This is the plug-in path for QS10 relative to the root, used in the expected messages.
  const std::string library = "/camera/QS10/libDepthCamQS10.so";
  const Case cases[] = {
      {"missing", [](const FakeRoot&) {}, "0",
       "camera.json cannot be read: <root>/camera.json: the file is missing"},
      {"FIFO", [](const FakeRoot& f) { ASSERT_EQ(mkfifo((f.root / "camera.json").c_str(), 0600), 0); }, "0",
       "camera.json cannot be read: <root>/camera.json: it is a FIFO"},
      {"folder", [](const FakeRoot& f) { fs::create_directory(f.root / "camera.json"); }, "0",
       "camera.json cannot be read: <root>/camera.json: it is a folder"},
      {"link to itself", [](const FakeRoot& f) { fs::create_symlink("camera.json", f.root / "camera.json"); },
       "0", "camera.json cannot be read: <root>/camera.json: Too many levels of symbolic links"},
      {"unlisted model",
       [](const FakeRoot& f) { std::ofstream(f.root / "camera.json") << CameraJson("qs10"); }, "0",
       "camera.json names no known camera model: \"qs10\""},
      {"no plug-in", [](const FakeRoot& f) { std::ofstream(f.root / "camera.json") << CameraJson("QS10"); },
       "0", "The camera library cannot be loaded: <root>" + library},
      {"no camera made",
       [](const FakeRoot& f) {
         std::ofstream(f.root / "camera.json") << CameraJson("QS10");
         fs::create_directories(f.root / "camera" / "QS10");
         fs::copy_file(FakePlugin("FakeCamera"), f.root / "camera" / "QS10" / "libDepthCamQS10.so");
       },
       "-1", "The camera library <root>" + library + " made no camera."},
      {"camera made",
       [](const FakeRoot& f) {
         std::ofstream(f.root / "camera.json") << CameraJson("QS10");
         fs::create_directories(f.root / "camera" / "QS10");
         fs::copy_file(FakePlugin("FakeCamera"), f.root / "camera" / "QS10" / "libDepthCamQS10.so");
       },
       "0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRoot fake("");
    c.prepare(fake);
    std::string says = c.says;
    // Only the first marker is replaced, and its length is 6. For example, "The camera library
    // <root>/camera/QS10/libDepthCamQS10.so made no camera." gets the absolute root in place of
    // the marker.
    if (const size_t at = says.find("<root>"); at != std::string::npos)
      says.replace(at, 6, fake.root.string());
    const ChildOutcome outcome = RunInChild(
        [&] {
          if (chdir(fake.root.c_str()) != 0) return std::string("chdir failed");
          setenv("FAKE_CAMERA_STATUS", c.status, 1);
          int status = 0;
          char name[ulvo::kDeviceNameBytes] = "";
          ulvo::Camera probe(status, name);
          ulvo::Camera camera;
          camera.InitCamera("config.json", "");
          // Both forms must report the same load failure. InitFailure shows whether the later
          // InitCamera passed it on.
          return probe.LoadFailure() + "|" + camera.LoadFailure() + "|" + camera.InitFailure();
        },
        std::chrono::seconds(60));
    ASSERT_TRUE(outcome.finished) << Describe(outcome);
    ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
    // A camera that was made has an empty load failure and so an empty init failure. Otherwise the
    // init failure is the load failure behind a fixed lead sentence.
    const std::string init = says.empty() ? "" : "No camera plug-in is loaded. " + says;
    // dlopen's text goes on after the path.
    if (std::string(c.name) == "no plug-in") {
      EXPECT_EQ(outcome.result.rfind(says + ": ", 0), 0u) << outcome.result;
    } else {
      EXPECT_EQ(outcome.result, says + "|" + says + "|" + init);
    }
  }
}

TEST(CameraRoot, LongNonAsciiRootIsUsedWholeAndPrintedAsUtf8) {
  // Far past the 512 characters a fixed path buffer would hold, and not
  // ASCII: the root line must not silence the lines after it.
  test_support::TempFolder dir;
  fs::path deep = fs::canonical(dir.Path()) / "\xe7\x9b\xb8\xe6\xa9\x9f";
  for (int i = 0; i < 5; ++i) deep /= std::string(150, char('a' + i));
  fs::create_directories(deep / "camera" / "QS10");
  std::ofstream(deep / "camera.json") << CameraJson("QS10");
  fs::copy_file(FakePlugin("FakeCamera"), deep / "camera" / "QS10" / "libDepthCamQS10.so");
  ASSERT_GT(deep.string().size(), 760u);
  const ChildOutcome outcome = ProbeStatusForm(deep);
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "status=0 name=FakeCam");
  // The root is printed byte for byte, and the lines after it still appear, which shows the long
  // root did not cut off the output.
  EXPECT_EQ(outcome.log, "[libcamhub] DLL root directory : " + deep.string() +
                             "\nDetect Camera : QS10\nLoad dynamic camera library : " +
                             (deep / "camera" / "QS10" / "libDepthCamQS10.so").string() + "\n" + kCreatedLog);
}

// Two roots hold different models. The child builds a camera in the first root, changes into the
// second, and builds again.
TEST(CameraRoot, CapturedOnceByTheFirstConstruction) {
  FakeRoot first(CameraJson("QS10"), "QS10", "libDepthCamQS10.so");
  FakeRoot second(CameraJson("D415"), "D415", "libDepthCamD415.so");
  const ChildOutcome outcome = RunInChild([&] {
    if (chdir(first.root.c_str()) != 0) return std::string("chdir failed");
    int status = 0;
    char name[ulvo::kDeviceNameBytes] = "";
    { ulvo::Camera camera(status, name); }
    if (chdir(second.root.c_str()) != 0) return std::string("chdir failed");
    { ulvo::Camera camera(status, name); }
    return std::string("done");
  });
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  const std::string oneCreation = "Detect Camera : QS10\nLoad dynamic camera library : " +
                                  first.PluginPath("QS10", "libDepthCamQS10.so") + "\n" + kCreatedLog;
  // Only one root line appears, and both creations load the first root's QS10 plug-in, so the
  // second working directory is never consulted.
  EXPECT_EQ(outcome.log, first.RootLine() + oneCreation + oneCreation);
}

}  // namespace
