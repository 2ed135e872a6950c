// The QS10 plug-in's start-up through OpenNI2 and the virtual device: the
// status lines of every step and failure, the serial number, and the
// OpenNI2 life cycle across cameras in one process.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/property_tree/exceptions.hpp>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "camhub.h"
#include "qs10_support.h"

namespace {

// A JSON object left open after its last comma, so each test appends its own keys and the closing
// brace; for example, adding "\"serial\": \"X\"}" gives a complete scene.
constexpr char kStillPlane[] = R"({"object": "plane", "turn-seconds": 0, "distance-mm": 400, )";

// Builds a camera with the default constructor, runs InitCamera with no second path, and turns the
// result into "ok" or "failed" so a child can return it as text. The camera is destroyed on
// return, so each call is a full create, initialise and destroy cycle.
std::string InitWith(const std::string& config) {
  ulvo::Camera camera;
  return camera.InitCamera(config.c_str(), "") ? "ok" : "failed";
}

// The start-up probe's constructor, then the scan set-up's initialise.
std::string StatusFormInit() {
  // Starts at -1 so that a constructor which never writes the status shows as "status=-1" instead
  // of passing as 0.
  int status = -1;
  char name[ulvo::kDeviceNameBytes] = "";
  ulvo::Camera camera(status, name);
  // With everything working this gives "status=0 name=QS10 init=1"; the name is whatever the
  // constructor copied into the buffer.
  const bool ok = camera.InitCamera(TestConfig("qs10_640x480.json").c_str(), "");
  return "status=" + std::to_string(status) + " name=" + name + " init=" + std::to_string(ok);
}

// Whether lines occur in log in this order (each a substring of the log).
::testing::AssertionResult InOrder(const std::string& log, const std::vector<std::string>& lines) {
  // The position just past the previous match. Searching from here makes the lines match in order
  // and never overlap. For example, with the log "ab", the lines {"a","b"} pass (a at 0, then b
  // found from 1), while {"b","a"} fail.
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t found = log.find(line, at);
    if (found == std::string::npos) {
      // The failure message carries the whole log, so the surrounding output shows in the test
      // report.
      return ::testing::AssertionFailure() << "missing (in order) \"" << line << "\" in:\n" << log;
    }
    at = found + line.size();
  }
  return ::testing::AssertionSuccess();
}

// RTLD_NOLOAD returns a handle only when the library is already resident, without loading it, so
// nullptr means the test binary itself brought no OpenNI2 in.
TEST(Qs10Process, TestProgramDoesNotCarryOpenNI2) {
  // Linked into the program, the system copy would win and OpenNI2 would
  // look for drivers beside it instead of in the plug-in's folder.
  EXPECT_EQ(dlopen("libOpenNI2.so.0", RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST(Qs10Init, SucceedsWithTheFullStatusLog) {
  // Closes the still-plane scene with a serial; the same serial must then appear in the URI line
  // of the device info.
  SceneFile scene(std::string(kStillPlane) + R"("serial": "VQS10-123"})");
  const ChildOutcome outcome = RunWithVirtualCamera(scene.path, StatusFormInit);
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "status=0 name=QS10 init=1");
  // The expected fields of view follow from half the stream size over a focal length of 500:
  // horizontally 2*atan(320/500) ≈ 1.138 rad, vertically 2*atan(240/500) ≈ 0.895 rad. Each value
  // is cast to float so the stream prints a float's digits.
  std::ostringstream fov;
  fov << "Color Horizontal FOV : " << float(2.0 * std::atan(320.0 / 500.0)) << "\n"
      << "Color Vertical FOV : " << float(2.0 * std::atan(240.0 / 500.0)) << "\n";
  // The whole start-up log as one block, compared byte for byte. Every step must appear, in this
  // order, with nothing printed between the steps.
  const std::string expected =
      "---Load Configurations From JSON file ---\nstream-width:640\nstream-height:480\n"
      "depth-stream-fps30\nrgb-stream-fps30\n-----------------------------------------\n"
      "DepthCamQS10 initial ok\n--- Deivec Info ---\nName:QS10\nURI:virtual-qs10://VQS10-123\n"
      "USB Product ID:260\nUSB Vendor ID:7531\nVendor:Tarvel virtual camera\n-------------------\n"
      "DepthCamQS10 opendevice ok\nDepthCamQS10 setDepthFPS ok\nDepthCamQS10 setDepthResolution ok\n"
      "DepthCamQS10 setDepthFormat ok\nDepthCamQS10 setRGBImageFPS ok\nDepthCamQS10 setRGBImageResolution "
      "ok\n"
      "DepthCamQS10 setRGBImageFormat ok\nDepth video mode - FPS=30, X=640, Y=480\n"
      "DepthCamQS10 startDepthStream ok\nRGB Image video mode - FPS=30, X=640, Y=480\n" +
      fov.str() +
      "DepthCamQS10 startRGBImageStream ok\nColor moudle intrinsic:\nfx = 500\nfy = 500\ncx = 320\ncy = 240\n"
      "===== ImageRegistration mode is supported =====\nDepthCamQS10 openImageRegistration ok\n"
      "Initialize specified camera successfully.\n";
  // A substring search, so output before or after the block does not matter, but the block itself
  // must be contiguous.
  EXPECT_NE(outcome.log.find(expected), std::string::npos) << outcome.log;
}

struct FailureCase {
  const char* name;
  const char* failures;  // the scene's "failures" object
  // The name of a configuration file in the test data folder; it sets the requested stream size.
  const char* config;
  // When true, InitCamera must return true, and no failure line is added to the expected lines.
  bool succeeds;
  std::vector<std::string> lines;  // in this order in the log
  std::string reason;              // how the camera's InitFailure() goes on after a failure
};

// Each case switches on one failure in the virtual device and checks that the log reaches the step
// just before it, shows the matching error, and ends with the failure line. "mode not offered"
// sets no switch: requesting 800x600 is enough to be refused. "no intrinsics properties" succeeds,
// with cx and cy at half of 1280x720.
TEST(Qs10Init, EachFailureSwitchEndsWithItsStatusLine) {
  const FailureCase cases[] = {
      {"no device",
       R"({"no-device": true})",
       "qs10_640x480.json",
       false,
       {"DepthCamQS10 initial ok\n", "Cannot open device: ", "DepthCamQS10 opendevice error\n"},
       "Cannot open device: "},
      {"depth stream not created",
       R"({"depth-create": true})",
       "qs10_640x480.json",
       false,
       {"DepthCamQS10 opendevice ok\n",
        "Cannot create depth stream on device: ", "DepthCamQS10 startDepthStream error\n"},
       "Cannot create depth stream on device: "},
      {"color stream not created",
       R"({"color-create": true})",
       "qs10_640x480.json",
       false,
       {"DepthCamQS10 startDepthStream ok\n",
        "Cannot create color stream on device: ", "DepthCamQS10 startRGBImageStream error\n"},
       "Cannot create color stream on device: "},
      {"depth stream does not start",
       R"({"depth-start": true})",
       "qs10_640x480.json",
       false,
       {"Depth video mode - FPS=30, X=640, Y=480\n", "Cannot start depth stream: ",
        "VirtualQS10: depth stream failed to start", "DepthCamQS10 startDepthStream error\n"},
       "Cannot start depth stream: "},
      {"color stream does not start",
       R"({"color-start": true})",
       "qs10_640x480.json",
       false,
       {"DepthCamQS10 startDepthStream ok\n",
        "Cannot start color stream: ", "DepthCamQS10 startRGBImageStream error\n"},
       "Cannot start color stream: "},
      {"mode rejected",
       R"({"mode-rejected": true})",
       "qs10_1280x720.json",
       false,
       {"Depth video mode - FPS=30, X=640, Y=480\n", "Depth video mode was not accepted: requested 1280x720",
        "DepthCamQS10 startDepthStream error\n"},
       "Depth video mode was not accepted: requested 1280x720"},
      {"mode not offered",
       "{}",
       "qs10_800x600.json",
       false,
       {"Depth video mode - FPS=30, X=640, Y=480\n", "DepthCamQS10 startDepthStream error\n"},
       "Depth video mode was not accepted: requested 800x600"},
      {"no intrinsics properties",
       R"({"no-intrinsics": true})",
       "qs10_1280x720.json",
       true,
       {"DepthCamQS10 startRGBImageStream ok\n",
        "Color module intrinsics unavailable, derived from the field of view\n",
        "Color moudle intrinsic:\nfx = 1000\nfy = 1000\ncx = 640\ncy = 360\n",
        "DepthCamQS10 openImageRegistration ok\n"},
       ""},
      {"no registration",
       R"({"no-registration": true})",
       "qs10_640x480.json",
       false,
       {"Color moudle intrinsic:\n", "ERROR: ImageRegistration mode is not supported\n",
        "DepthCamQS10 openImageRegistration error\n"},
       "ImageRegistration mode is not supported"},
      {"registration refused",
       R"({"registration-fails": true})",
       "qs10_640x480.json",
       false,
       {"===== ImageRegistration mode is supported =====\n", "ERROR: Failed to set imageRegistration mode\n",
        "DepthCamQS10 openImageRegistration error\n"},
       "Failed to set imageRegistration mode"},
  };
  // Taken by value because the loop appends the failure line to c.lines; a copy leaves the table
  // unchanged for the other cases.
  for (FailureCase c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the case's failures object into the scene and closes the open prefix.
    SceneFile scene(std::string(kStillPlane) + R"("failures": )" + c.failures + "}");
    // Captures c by reference; the child runs the body before this iteration ends, so c is still
    // the current case.
    const ChildOutcome outcome = RunWithVirtualCamera(scene.path, [&] {
      ulvo::Camera camera;
      const bool ok = camera.InitCamera(TestConfig(c.config).c_str(), "");
      // Joins the result with InitFailure(), so a success must read exactly "ok|", with no failure
      // text left over.
      return std::string(ok ? "ok" : "failed") + "|" + camera.InitFailure();
    });
    ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
    if (c.succeeds) {
      EXPECT_EQ(outcome.result, "ok|");
    } else {
      // The plug-in's last line says why, and the camera keeps it for the box.
      const std::string failure = "DepthCamQS10 initialization failed: " + c.reason;
      // rfind with position 0 tests for a prefix. The kept failure must start with the expected
      // reason but may carry more detail after it.
      EXPECT_EQ(outcome.result.rfind("failed|" + failure, 0), 0u) << outcome.result;
      // Appended last, so the failure line must come after every other line of the case.
      c.lines.push_back(failure);
    }
    EXPECT_TRUE(InOrder(outcome.log, c.lines));
    // The success line must appear exactly when the case is expected to succeed, and be missing
    // for every failure.
    EXPECT_EQ(outcome.log.find("Initialize specified camera successfully.") != std::string::npos, c.succeeds);
  }
}

// An empty scene path unsets the scene variable, so the virtual device shows no camera. The probe
// constructor still reports status 0 and the name QS10, while InitCamera fails when opening the
// device.
TEST(Qs10Init, WithoutCameraCreatesQs10ThenFailsToOpen) {
  const ChildOutcome outcome = RunWithVirtualCamera("", StatusFormInit);
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "status=0 name=QS10 init=0");
  EXPECT_TRUE(
      InOrder(outcome.log, {"Create camera success\n", "Device name : QS10\n", "DepthCamQS10 initial ok\n",
                            "Cannot open device: ", "DepthCamQS10 opendevice error\n"}));
}

// The configuration lacks rgb-stream-fps. InitCamera then throws instead of returning false, and
// the missing "DepthCamQS10 initial" line shows the throw came before that step was logged.
TEST(Qs10Init, ConfigurationWithoutRgbRateThrowsBeforeOpenNI2) {
  test_support::TempFolder dir;
  const std::string config =
      dir.Write("partial.json", R"({"stream-width": 640, "stream-height": 480, "depth-stream-fps": 30})");
  SceneFile scene(std::string(kStillPlane) + "\"serial\": \"X\"}");
  const ChildOutcome outcome = RunWithVirtualCamera(scene.path, [&] {
    ulvo::Camera camera;
    try {
      camera.InitCamera(config.c_str(), "");
    } catch (const boost::property_tree::ptree_bad_path& e) {
      // Thrown by the plug-in's own copy of the JSON wrapper, caught here by type.
      return std::string("ptree_bad_path");
    }
    return std::string("no exception");
  });
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "ptree_bad_path");
  EXPECT_EQ(outcome.log.find("DepthCamQS10 initial"), std::string::npos) << outcome.log;
}

// Three sizes are each refused: a zero width, a negative width and a height of 100000. A failed
// init must also keep GetFrame from touching the caller's buffers.
TEST(Qs10Init, RejectsStreamSizesNoBufferShouldBeSizedFrom) {
  test_support::TempFolder dir;
  for (const char* size :
       {R"("stream-width": 0, "stream-height": 480)", R"("stream-width": -640, "stream-height": 480)",
        R"("stream-width": 640, "stream-height": 100000)"}) {
    SCOPED_TRACE(size);
    // The same file name is rewritten on every pass, so each child reads only the current size.
    const std::string config = dir.Write(
        "size.json", std::string("{") + size + R"(, "depth-stream-fps": 30, "rgb-stream-fps": 30})");
    SceneFile scene(std::string(kStillPlane) + "\"serial\": \"X\"}");
    const ChildOutcome outcome = RunWithVirtualCamera(scene.path, [&] {
      ulvo::Camera camera;
      // 4x4 buffers filled with the sentinels 0xAA and 0xBEEF, so any write shows up as a changed
      // byte; only the BGR buffer is checked afterwards.
      FrameBuffers frame(4, 4, 0xAA, 0xBEEF);
      const bool ok = camera.InitCamera(config.c_str(), "");
      // Without a usable size nothing may be written to the caller's buffers.
      const bool read = camera.GetFrame(frame.bgr.data(), frame.depth.data());
      // Gives "00 kept" when both calls return false and the BGR buffer still holds only 0xAA.
      return std::to_string(ok) + std::to_string(read) +
             (AllEqual<unsigned char>(frame.bgr, 0xAA) ? " kept" : " written");
    });
    ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
    EXPECT_EQ(outcome.result, "00 kept");
    EXPECT_NE(outcome.log.find("is out of range"), std::string::npos) << outcome.log;
  }
}

// A root of our own holding the plug-in, and the OpenNI2 link beside it
// when withOpenNI2Link is set, but no driver at all.
struct DriverlessRoot {
  test_support::TempFolder dir;
  std::filesystem::path root;
  explicit DriverlessRoot(bool withOpenNI2Link) {
    namespace fs = std::filesystem;
    // Canonical, so the folder matches the resolved path the plug-in prints, even when the
    // temporary folder is reached through a symlink.
    root = fs::canonical(dir.Path());
    dir.Write("camera.json", R"({"camera": "QS10"})");
    const fs::path plugin = fs::path(RunDir()) / "camera" / "QS10";
    fs::create_directories(root / "camera" / "QS10");
    // Only the plug-in library is copied into the root; no driver folder is created beside it.
    fs::copy_file(plugin / "libDepthCamQS10.so", root / "camera" / "QS10" / "libDepthCamQS10.so");
    if (withOpenNI2Link) {
      // The new link gets the same stored target as the run tree's libOpenNI2.so.0 link.
      fs::create_symlink(fs::read_symlink(plugin / "libOpenNI2.so.0"),
                         root / "camera" / "QS10" / "libOpenNI2.so.0");
    }
  }
  ChildOutcome Init() const {
    // OpenNI2 unloads with the camera here; its lost process-wide state
    // would read as a leak.
    return RunInChild(
        [&] {
          // The child works from the new root, as the application works from the run tree. A
          // failed chdir returns text that cannot equal "failed", so the test reports it.
          if (chdir(root.c_str()) != 0) return std::string("chdir failed");
          return InitWith(TestConfig("qs10_640x480.json"));
        },
        std::chrono::seconds(60), false);
  }
};

// With OpenNI2 beside the plug-in but no driver, OpenNI2's initialisation fails. The "uses"
// warning must not appear, because the copy found is the expected one.
TEST(Qs10Init, OpenNI2WithoutAnyDriverFailsToInitialise) {
  DriverlessRoot root(true);
  const ChildOutcome outcome = root.Init();
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "failed");
  EXPECT_TRUE(InOrder(outcome.log, {"-----------------------------------------\n",
                                    "After initialization: ", "DepthCamQS10 initial error\n"}));
  EXPECT_EQ(outcome.log.find("DepthCamQS10 uses "), std::string::npos) << outcome.log;
}

// Without the link, the OpenNI2 that loads is some other copy. The plug-in must name it and the
// folder it expected, and the init still fails for lack of a driver.
TEST(Qs10Init, SaysWhenOpenNI2IsNotTheCopyBesideThePlugin) {
  DriverlessRoot root(false);
  const ChildOutcome outcome = root.Init();
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "failed");
  EXPECT_TRUE(InOrder(outcome.log, {"DepthCamQS10 uses ", "libOpenNI2.so.0, not the copy in " +
                                                              (root.root / "camera" / "QS10").string()}));
}

// A probe, a good init, an init that fails on a 0x0 size, then another good init. Both good inits
// must give "ok", so neither the probe nor the failed camera may leave OpenNI2 unusable for the
// next camera.
TEST(Qs10Lifecycle, ProbeThatNeverInitialisedLeavesOpenNI2Usable) {
  SceneFile scene(std::string(kStillPlane) + "\"serial\": \"X\"}");
  const ChildOutcome outcome = RunWithVirtualCamera(scene.path, [] {
    {
      // The start-up probe: made and destroyed without InitCamera.
      int status = 0;
      char name[ulvo::kDeviceNameBytes] = "";
      ulvo::Camera probe(status, name);
    }
    std::string result = InitWith(TestConfig("qs10_640x480.json"));
    {
      // A failed InitCamera (no usable size) never initialised OpenNI2 either.
      test_support::TempFolder dir;
      ulvo::Camera failed;
      // The result is ignored on purpose; only its effect on the next InitWith is tested.
      failed.InitCamera(
          dir.Write(
                 "bad.json",
                 R"({"stream-width": 0, "stream-height": 0, "depth-stream-fps": 30, "rgb-stream-fps": 30})")
              .c_str(),
          "");
    }
    return result + " " + InitWith(TestConfig("qs10_640x480.json"));
  });
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "ok ok");
}

// A probe is made and dropped while another camera is streaming; the running camera must keep
// delivering frames afterwards.
TEST(Qs10Lifecycle, CameraThatNeverInitialisedLeavesARunningCameraAlone) {
  SceneFile scene(std::string(kStillPlane) + "\"serial\": \"X\"}");
  const ChildOutcome outcome = RunWithVirtualCamera(
      scene.path,
      [] {
        ulvo::Camera running;
        FrameBuffers frame(640, 480);
        std::string result =
            running.InitCamera(TestConfig("qs10_640x480.json").c_str(), "") ? "init" : "no init";
        {
          // A probe made and dropped while a scan camera runs: shutting OpenNI2
          // down on its behalf would pull the streams from under the other.
          int status = 0;
          char name[ulvo::kDeviceNameBytes] = "";
          ulvo::Camera probe(status, name);
        }
        for (int i = 0; i < 3; ++i) {
          // && binds tighter than ?:, so " frame" needs both a read within the bound and the
          // scene's value 4000 in the first depth pixel.
          result += ReadFrameWithin(running, frame) && frame.depth[0] == 4000 ? " frame" : " none";
        }
        return result;
      },
      4 * kFrameArrivalBound);
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "init frame frame frame");
}

// Each cycle loads, initialises, reads and destroys a camera, with OpenNI2 unpinned so it unloads
// between cycles; every cycle must score "+".
TEST(Qs10Lifecycle, RepeatedLoadInitialiseReadUnloadCycles) {
  constexpr int kCycles = 4;
  SceneFile scene(std::string(kStillPlane) + "\"serial\": \"X\"}");
  // OpenNI2 really unloads after every cycle here, as in the application.
  const ChildOutcome outcome = RunWithVirtualCamera(
      scene.path,
      [] {
        std::string result;
        for (int cycle = 0; cycle < kCycles; ++cycle) {
          ulvo::Camera camera;
          FrameBuffers frame(640, 480);
          const bool ok = camera.InitCamera(TestConfig("qs10_640x480.json").c_str(), "") &&
                          ReadFrameWithin(camera, frame);
          // 240 * 640 + 320 = 153920, the pixel at row 240, column 320: the centre of a 640x480
          // frame.
          result += ok && frame.depth[240 * 640 + 320] == 4000 ? "+" : "-";
        }
        return result;
      },
      (kCycles + 1) * kFrameArrivalBound, OpenNI2Life::kUnloaded);
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, std::string(kCycles, '+'));
}

// The serial is read before and after InitCamera. Both strings are used and freed with delete[]
// after the camera is gone, so the caller owns them and they must outlive the camera.
TEST(Qs10Serial, EmptyBeforeOpeningThenTheDevicesSerialOwnedByTheCaller) {
  SceneFile scene(std::string(kStillPlane) + R"("serial": "VQS10-0042"})");
  const ChildOutcome outcome = RunWithVirtualCamera(scene.path, [] {
    const char* before = nullptr;
    const char* after = nullptr;
    {
      ulvo::Camera camera;
      before = camera.GetSerialNumber();
      camera.InitCamera(TestConfig("qs10_640x480.json").c_str(), "");
      after = camera.GetSerialNumber();
    }
    const std::string result =
        std::string("[") + (before ? before : "null") + "][" + (after ? after : "null") + "]";
    delete[] before;
    delete[] after;
    return result;
  });
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "[][VQS10-0042]");
}

// The virtual device reads its scene when OpenNI2 starts; a scene it
// refuses shows no device, and the one line on stderr says why.
std::string InitWithStderrInLog() {
  // Makes stderr write where stdout goes, so the virtual device's one stderr line appears in
  // outcome.log beside the plug-in's output.
  dup2(STDOUT_FILENO, STDERR_FILENO);
  return InitWith(TestConfig("qs10_640x480.json"));
}

// A value that does not read as its key's type must not quietly become the
// default: a test would believe it switched a failure on.
TEST(VirtualScene, ValueOfTheWrongTypeRefusesTheSceneNamingItsKey) {
  // Each key gets a value of another JSON type; the refusal must name the scene's path and the
  // dotted key, and the device must then be missing.
  struct {
    const char* key;
    const char* json;
  } cases[] = {
      {"failures.depth-start", R"("failures": {"depth-start": "yes"}})"},
      {"failures.no-intrinsics", R"("failures": {"no-intrinsics": 1.5}})"},
      {"failures.color-stall-after", R"("failures": {"color-stall-after": "soon"}})"},
      {"noise.depth-mm", R"("noise": {"depth-mm": "low"}})"},
      {"frame-rate", R"("frame-rate": true})"},
      {"pace", R"("pace": "sometimes"})"},
      {"plane.tilt-deg", R"("plane": {"tilt-deg": [10]}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    SceneFile scene(std::string(kStillPlane) + c.json);
    const ChildOutcome outcome = RunWithVirtualCamera(scene.path, InitWithStderrInLog);
    ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
    EXPECT_EQ(outcome.result, "failed");
    EXPECT_TRUE(InOrder(outcome.log, {std::string("[VirtualQS10] scene file ") + scene.path + ": " + c.key,
                                      "Cannot open device: "}));
  }
}

// A scene file, or the mesh file it names, that is a FIFO nobody writes
// would hang the start; both are refused at once.
TEST(VirtualScene, FifosAreRefusedWithoutWaiting) {
  test_support::TempFolder dir;
  const std::string fifo = (dir.Path() / "fifo.stl").string();
  // Mode 0600; creating the FIFO must succeed, or the test has nothing to check.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A scene of its own, without the still-plane prefix, whose object path is the FIFO.
  SceneFile namesFifo(R"({"turn-seconds": 0, "object": ")" + fifo + R"("})");
  // First the FIFO used as the scene file itself, then a proper scene that names the FIFO as its
  // mesh.
  for (const std::string& scene : {fifo, namesFifo.path}) {
    SCOPED_TRACE(scene);
    const ChildOutcome outcome = RunWithVirtualCamera(scene, InitWithStderrInLog);
    // Checked first, so a child that hung on the FIFO is reported as such and not as a wrong exit
    // code.
    ASSERT_TRUE(outcome.finished) << Describe(outcome);
    ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
    EXPECT_EQ(outcome.result, "failed");
    EXPECT_TRUE(InOrder(outcome.log, {"[VirtualQS10] scene file " + scene + ": ", "Cannot open device: "}));
  }
}

}  // namespace
