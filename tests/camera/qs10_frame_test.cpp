// QS10 frames through ulvo::Camera and the virtual device: colour order,
// depth units, failed reads with bounded waits, and the depth-to-points
// conversion against a known plane and against OpenNI2's own converter.
#include <OniCAPI.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "camhub.h"
#include "qs10_support.h"
#include "turntable_renderer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr char kStillPlane[] = R"({"object": "plane", "turn-seconds": 0, )";

std::string PlaneScene(double distanceMm, double tiltDeg, double pitchDeg, const char* extra = "") {
  char text[256];
  std::snprintf(text, sizeof text, R"("distance-mm": %g, "plane": {"tilt-deg": %g, "pitch-deg": %g}%s})",
                distanceMm, tiltDeg, pitchDeg, extra);
  return kStillPlane + std::string(text);
}

TEST(Qs10Frames, ColourArrivesInBlueGreenRedOrder) {
  struct Rgb {
    int r, g, b;
  };
  for (const Rgb& c : {Rgb{255, 0, 0}, Rgb{0, 255, 0}, Rgb{0, 0, 255}, Rgb{200, 120, 40}}) {
    SCOPED_TRACE(std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
    char color[96];
    std::snprintf(color, sizeof color, R"("distance-mm": 400, "plane": {"color": [%d, %d, %d]}})", c.r, c.g,
                  c.b);
    SceneFile scene(kStillPlane + std::string(color));
    const ChildOutcome outcome = RunWithVirtualCamera(scene.path, [&] {
      ulvo::Camera camera;
      FrameBuffers frame(640, 480);
      if (!camera.InitCamera(TestConfig("qs10_640x480.json").c_str(), "")) return std::string("init failed");
      if (!ReadFrameWithin(camera, frame)) return std::string("no frame");
      for (size_t i = 0; i < frame.depth.size(); ++i) {
        const unsigned char* p = &frame.bgr[3 * i];
        if (p[0] != c.b || p[1] != c.g || p[2] != c.r) return "pixel " + std::to_string(i) + " differs";
      }
      // A wall square to the camera at 400 mm: 4000 units of 100 µm.
      return AllEqual<unsigned short>(frame.depth, 4000) ? std::string("ok") : std::string("depth differs");
    });
    ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
    EXPECT_EQ(outcome.result, "ok");
  }
}

// Reads goodReads frames (each may take as long as a busy machine needs),
// then one more that must fail, and reports the failed one's buffers; every
// read is bounded, so a stalled stream cannot hang us.
std::string FirstFailedRead(const std::string& config, int width, int height, int goodReads) {
  ulvo::Camera camera;
  camera.InitCamera(config.c_str(), "");
  for (int read = 0; read < goodReads; ++read) {
    FrameBuffers frame(width, height);
    if (!ReadFrameWithin(camera, frame)) return "read " + std::to_string(read) + " never came";
  }
  FrameBuffers frame(width, height, 0xAA, 0xBEEF);
  if (camera.GetFrame(frame.bgr.data(), frame.depth.data())) return std::string("no read failed");
  const bool bgrZero = AllEqual<unsigned char>(frame.bgr, 0);
  const bool bgrUntouched = AllEqual<unsigned char>(frame.bgr, 0xAA);
  const bool depthZero = AllEqual<unsigned short>(frame.depth, 0);
  const bool depthUntouched = AllEqual<unsigned short>(frame.depth, 0xBEEF);
  FrameBuffers cloud(width, height, 0, 0, -7.0f);
  convertDepthTo3DWorld(cloud.xyz.data(), &camera, RoiRect{0, 0, width, height});
  return "read " + std::to_string(goodReads) + " bgr " +
         (bgrZero        ? "zero"
          : bgrUntouched ? "untouched"
                         : "written") +
         " depth " +
         (depthZero        ? "zero"
          : depthUntouched ? "untouched"
                           : "written") +
         " cloud " + (AllEqual(cloud.xyz, -7.0f) ? "untouched" : "written");
}

struct FailedReadCase {
  const char* name;
  const char* failures;
  int goodReads;  // frames that come before the failure
  const char* expected;
};

TEST(Qs10Frames, FailedReadsZeroTheirBufferAndReturnFalse) {
  const FailedReadCase cases[] = {
      // One colour frame, then the colour stream stalls: depth is not read.
      {"colour stalls", R"({"color-stall-after": 1})", 1, "read 1 bgr zero depth untouched cloud written"},
      // Colour keeps coming, depth stalls after one frame.
      {"depth stalls", R"({"depth-stall-after": 1})", 1, "read 1 bgr written depth zero cloud untouched"},
      // The colour stream exists but never started.
      {"colour never started", R"({"color-start": true})", 0,
       "read 0 bgr zero depth untouched cloud untouched"},
      // No colour stream at all after the depth stream failed.
      {"depth never started", R"({"depth-start": true})", 0,
       "read 0 bgr zero depth untouched cloud untouched"},
      // Frames smaller than the agreed mode are refused, not over-read.
      {"frames shrunk", R"({"shrunk-frames": true})", 0, "read 0 bgr zero depth untouched cloud untouched"},
  };
  for (const FailedReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    SceneFile scene(PlaneScene(400, 0, 0, (std::string(R"(, "failures": )") + c.failures).c_str()));
    const ChildOutcome outcome = RunWithVirtualCamera(
        scene.path, [&] { return FirstFailedRead(TestConfig("qs10_640x480.json"), 640, 480, c.goodReads); });
    ASSERT_TRUE(outcome.finished) << Describe(outcome);
    ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
    EXPECT_EQ(outcome.result, c.expected) << outcome.log;
  }
}

// Initialises camera for frame's size, reads one frame and converts it.
bool ReadAndConvertFrame(ulvo::Camera& camera, FrameBuffers& frame) {
  const std::string config = TestConfig(
      ("qs10_" + std::to_string(frame.width) + "x" + std::to_string(frame.height) + ".json").c_str());
  if (!camera.InitCamera(config.c_str(), "") || !ReadFrameWithin(camera, frame)) return false;
  convertDepthTo3DWorld(frame.xyz.data(), &camera, RoiRect{0, 0, frame.width, frame.height});
  return true;
}

TEST(Qs10Conversion, WritesNothingBeforeTheFirstFrame) {
  SceneFile scene(PlaneScene(400, 0, 0));
  const ChildOutcome outcome = RunWithVirtualCamera(scene.path, [] {
    ulvo::Camera camera;
    camera.InitCamera(TestConfig("qs10_640x480.json").c_str(), "");
    FrameBuffers frame(640, 480, 0, 0, -7.0f);
    convertDepthTo3DWorld(frame.xyz.data(), &camera, RoiRect{0, 0, 640, 480});
    return std::string(AllEqual(frame.xyz, -7.0f) ? "untouched" : "written");
  });
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "untouched");
}

// The conversion as recorded clouds and the scanner presets expect it:
// products in double, one rounding to float, then the 0.1 scale in double.
// The float goes through a volatile: g++ 12's vectoriser drops a rounding to
// float that is widened again at once, and it did so here in one build and
// in the plug-in in another, so the two agreed while both were wrong.
float ScaledCoordinate(double product, double focal) {
  const volatile float rounded = float(product / focal);
  return float(rounded * 0.1);
}

// The same scale without the rounding in between: what the vectoriser made
// of the formula.
float ScaledOnce(double product, double focal) {
  const volatile double scaled = product / focal * 0.1;
  return float(scaled);
}

TEST(Qs10Conversion, FollowsItsEvaluationOrderToTheBit) {
  // The virtual camera's optics at 640x480.
  constexpr double kFx = 500, kFy = 500, kCx = 320, kCy = 240;
  struct Case {
    const char* name;
    std::string scene;
  };
  const Case cases[] = {{"facing at 1 m", PlaneScene(1000, 0, 0)}, {"tilted", PlaneScene(517, 23, -11)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneFile scene(c.scene);
    const ChildOutcome outcome = RunWithVirtualCamera(scene.path, [] {
      ulvo::Camera camera;
      FrameBuffers frame(640, 480);
      if (!ReadAndConvertFrame(camera, frame)) return std::string("no frame");
      size_t differing = 0, telling = 0;
      for (int r = 0; r < 480; ++r) {
        for (int col = 0; col < 640; ++col) {
          const size_t i = size_t(r) * 640 + col;
          const double d = frame.depth[i];
          const float expected[3] = {d == 0 ? 0.0f : ScaledCoordinate((col - kCx) * d, kFx),
                                     d == 0 ? 0.0f : ScaledCoordinate(d * (kCy - r), kFy),
                                     float(float(d) * 0.1)};
          if (std::memcmp(expected, &frame.xyz[3 * i], sizeof expected) != 0) ++differing;
          if (d != 0 && (ScaledOnce((col - kCx) * d, kFx) != expected[0] ||
                         ScaledOnce(d * (kCy - r), kFy) != expected[1])) {
            ++telling;
          }
        }
      }
      const float* centre = &frame.xyz[3 * (240 * 640 + 320)];
      return "differing=" + std::to_string(differing) + (telling > 0 ? " telling" : " not telling") +
             " centre=" + std::to_string(centre[0]) + "," + std::to_string(centre[1]) + "," +
             std::to_string(centre[2]) + " corner=" + std::to_string(frame.xyz[0]) + "," +
             std::to_string(frame.xyz[1]) + "," + std::to_string(frame.xyz[2]);
    });
    ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
    EXPECT_EQ(outcome.result.rfind("differing=0 ", 0), 0u) << outcome.result;
    if (c.scene == cases[0].scene) {
      // A depth of 10000 (1 m) in the middle and in the top left corner:
      // every quotient is exact, so both orders agree.
      EXPECT_EQ(outcome.result,
                "differing=0 not telling centre=0.000000,0.000000,1000.000000 "
                "corner=-640.000000,480.000000,1000.000000");
    } else {
      // Uneven depths: many pixels where the float rounding in between
      // changes the last bit, so a conversion that skips it cannot pass.
      EXPECT_NE(outcome.result.find(" telling "), std::string::npos) << outcome.result;
    }
  }
}

// Distance of every converted point from the plane the scene placed: through
// (0, 0, distance) with normal Ry(tilt) Rx(pitch) (0, 0, 1).
TEST(Qs10Conversion, PointsLieOnTheRenderedPlane) {
  constexpr double kDistanceMm = 420.0, kTiltDeg = 25.0, kPitchDeg = -12.0;
  SceneFile scene(PlaneScene(kDistanceMm, kTiltDeg, kPitchDeg));
  const ChildOutcome outcome = RunWithVirtualCamera(scene.path, [&] {
    ulvo::Camera camera;
    FrameBuffers frame(1280, 720);
    if (!ReadAndConvertFrame(camera, frame)) return std::string("no frame");
    const double t = kTiltDeg * kPi / 180, p = kPitchDeg * kPi / 180;
    const double n[3] = {std::sin(t) * std::cos(p), -std::sin(p), std::cos(t) * std::cos(p)};
    double worst = 0;
    size_t empty = 0;
    for (size_t i = 0; i < frame.depth.size(); ++i) {
      const float* q = &frame.xyz[3 * i];
      if (frame.depth[i] == 0) {
        empty += q[0] != 0 || q[1] != 0 || q[2] != 0 ? 1000000 : 1;
        continue;
      }
      if (std::abs(q[2] - frame.depth[i] * 0.1) > 1e-3) return "z is not depth/10 at " + std::to_string(i);
      worst = std::max(worst, std::abs(n[0] * q[0] + n[1] * q[1] + n[2] * (q[2] - kDistanceMm)));
    }
    return "empty=" + std::to_string(empty) +
           (worst < 0.08 ? " on plane" : " off by " + std::to_string(worst));
  });
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "empty=0 on plane");
}

// OpenNI2's own depth-to-world converter, reached through the library the
// plug-in loaded (the test program does not link it).
struct OpenNI2Converter {
  void* library = nullptr;
  decltype(&oniInitialize) initialize = nullptr;
  decltype(&oniShutdown) shutdown = nullptr;
  decltype(&oniGetDeviceList) deviceList = nullptr;
  decltype(&oniReleaseDeviceList) releaseDeviceList = nullptr;
  decltype(&oniDeviceOpen) deviceOpen = nullptr;
  decltype(&oniDeviceClose) deviceClose = nullptr;
  decltype(&oniDeviceCreateStream) createStream = nullptr;
  decltype(&oniStreamDestroy) destroyStream = nullptr;
  decltype(&oniStreamGetProperty) getProperty = nullptr;
  decltype(&oniCoordinateConverterDepthToWorld) depthToWorld = nullptr;

  bool Bind() {
    library = dlopen((RunDir() + "/camera/QS10/libOpenNI2.so.0").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return false;
    return Get(initialize, "oniInitialize") && Get(shutdown, "oniShutdown") &&
           Get(deviceList, "oniGetDeviceList") && Get(releaseDeviceList, "oniReleaseDeviceList") &&
           Get(deviceOpen, "oniDeviceOpen") && Get(deviceClose, "oniDeviceClose") &&
           Get(createStream, "oniDeviceCreateStream") && Get(destroyStream, "oniStreamDestroy") &&
           Get(getProperty, "oniStreamGetProperty") &&
           Get(depthToWorld, "oniCoordinateConverterDepthToWorld");
  }
  template <typename F>
  bool Get(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(library, name));
    return f != nullptr;
  }
};

bool SameMode(const OpenNI2Converter& oni, OniStreamHandle stream, const OniVideoMode& expected) {
  OniVideoMode mode{};
  int size = sizeof mode;
  return oni.getProperty(stream, ONI_STREAM_PROPERTY_VIDEO_MODE, &mode, &size) == ONI_STATUS_OK &&
         mode.resolutionX == expected.resolutionX && mode.resolutionY == expected.resolutionY &&
         mode.pixelFormat == expected.pixelFormat;
}

TEST(Qs10Conversion, MatchesOpenNI2sDepthToWorldConverter) {
  SceneFile scene(PlaneScene(380, -20, 15));
  const ChildOutcome outcome = RunWithVirtualCamera(scene.path, [] {
    ulvo::Camera camera;
    FrameBuffers frame(1280, 720);
    if (!ReadAndConvertFrame(camera, frame)) return std::string("no frame");

    OpenNI2Converter oni;
    if (!oni.Bind()) return std::string("OpenNI2 not reachable");
    if (oni.initialize(ONI_API_VERSION) != ONI_STATUS_OK) return std::string("no OpenNI2");
    OniDeviceInfo* devices = nullptr;
    int count = 0;
    oni.deviceList(&devices, &count);
    OniDeviceHandle device = nullptr;
    OniStreamHandle stream = nullptr;
    const OniVideoMode mode{ONI_PIXEL_FORMAT_DEPTH_100_UM, 1280, 720, 30};
    std::string result;
    if (count < 1) {
      result = "no device listed";
    } else if (oni.deviceOpen(devices[0].uri, &device) != ONI_STATUS_OK) {
      result = "device not opened";
    } else if (oni.createStream(device, ONI_SENSOR_DEPTH, &stream) != ONI_STATUS_OK) {
      result = "no reference stream";
    } else if (!SameMode(oni, stream, mode)) {
      // OpenNI2 shares the plug-in's running depth stream with this one.
      result = "reference stream in another mode";
    } else {
      double worst = 0;
      int compared = 0;
      for (int row = 0; row < 720; row += 37) {
        for (int column = 0; column < 1280; column += 41) {
          const size_t i = size_t(row) * 1280 + column;
          if (frame.depth[i] == 0) continue;
          float x, y, z;
          oni.depthToWorld(stream, float(column), float(row), float(frame.depth[i]), &x, &y, &z);
          // This OpenNI2 answers in the depth's own unit (100 µm) for every
          // depth format; ours are millimetres.
          x *= 0.1f;
          y *= 0.1f;
          z *= 0.1f;
          const float* q = &frame.xyz[3 * i];
          // OpenNI2 works in float throughout: allow its rounding.
          const double tolerance = 0.02 + 2e-5 * std::abs(z);
          worst = std::max({worst, std::abs(q[0] - x) / tolerance, std::abs(q[1] - y) / tolerance,
                            std::abs(q[2] - z) / tolerance});
          ++compared;
        }
      }
      result = "compared=" + std::to_string(compared) +
               (worst <= 1.0 ? " match" : " off " + std::to_string(worst));
    }
    if (stream) oni.destroyStream(stream);
    if (device) oni.deviceClose(device);
    oni.releaseDeviceList(devices);
    oni.shutdown();
    return result;
  });
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "compared=" + std::to_string(20 * 32) + " match") << outcome.log;
}

// An ASCII STL cube of the given side centred on the origin, wound outwards.
std::string CubeStl(double side) {
  const double h = side / 2;
  const double v[8][3] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                          {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
  const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                            {3, 6, 2}, {3, 7, 6}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}};
  std::string stl = "solid cube\n";
  for (const auto& f : faces) {
    stl += "facet normal 0 0 0\nouter loop\n";
    for (int corner : f) {
      stl += "vertex " + std::to_string(v[corner][0]) + " " + std::to_string(v[corner][1]) + " " +
             std::to_string(v[corner][2]) + "\n";
    }
    stl += "endloop\nendfacet\n";
  }
  return stl + "endsolid cube\n";
}

struct TurningCase {
  const char* name;
  std::string object;  // the scene's "object"
  int nearestUnits;    // depth window of the object, 100 µm
  int farthestUnits;
};

TEST(Qs10Frames, ObjectsTurnInFrontOfAnEmptyBackground) {
  test_support::TempFolder meshes;
  const std::string cube = meshes.Write("cube.stl", CubeStl(60.0));
  const TurningCase cases[] = {
      // About 80 mm across around the axis at 325 mm.
      {"built-in object", "built-in", 2600, 3900},
      // A 60 mm cube: its corners come at most 30 sqrt(2) mm closer or farther.
      {"mesh file", cube, 3250 - 425, 3250 + 425},
  };
  for (const TurningCase& c : cases) {
    SCOPED_TRACE(c.name);
    SceneFile scene(R"({"object": ")" + c.object + R"(", "distance-mm": 325, "turn-seconds": 4})");
    const ChildOutcome outcome = RunWithVirtualCamera(scene.path, [&] {
      ulvo::Camera camera;
      if (!camera.InitCamera(TestConfig("qs10_640x480.json").c_str(), "")) return std::string("init failed");
      FrameBuffers first(640, 480), later(640, 480);
      if (!ReadFrameWithin(camera, first)) return std::string("no frame");
      size_t object = 0, outOfRange = 0;
      for (size_t i = 0; i < first.depth.size(); ++i) {
        if (first.depth[i] == 0) continue;
        ++object;
        if (first.depth[i] < c.nearestUnits || first.depth[i] > c.farthestUnits) ++outOfRange;
      }
      // The cube looks the same every quarter turn, and a slow machine can
      // land a later frame exactly there: any later frame that differs shows
      // the turn.
      size_t changed = 0;
      for (int f = 0; f < 10; ++f) {
        camera.GetFrame(later.bgr.data(), later.depth.data());
        size_t differing = 0;
        for (size_t i = 0; i < first.depth.size(); ++i) differing += first.depth[i] != later.depth[i];
        changed = std::max(changed, differing);
      }
      return std::string(object > 5000 ? "object" : "no object") +
             (outOfRange == 0 ? " in range" : " out of range") + (changed > 100 ? " turning" : " still");
    });
    ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
    EXPECT_EQ(outcome.result, "object in range turning");
  }
}

// At the per-read pace a reader sees the turntable's frames one after the
// other however long it takes between reads, colour and depth of the same
// turn: the renderer's frames 0, 1, 2, ... byte for byte.
TEST(Qs10Frames, PerReadPaceDeliversEveryTurntableFrameInPairs) {
  SceneFile scene(R"({"object": "built-in", "pace": "per-read", "turn-seconds": 4})");
  const ChildOutcome outcome = RunWithVirtualCamera(scene.path, [] {
    turntable::TurntableSettings settings;
    settings.secondsPerTurn = 4;
    turntable::TurntableRenderer renderer(turntable::BuiltInObject(), settings);
    ulvo::Camera camera;
    if (!camera.InitCamera(TestConfig("qs10_640x480.json").c_str(), "")) return std::string("init failed");
    std::string result;
    for (int read = 0; read < 4; ++read) {
      // A reader slower than the camera: at the wall-clock pace frames
      // would pass unseen meanwhile.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      FrameBuffers frame(640, 480);
      if (!ReadFrameWithin(camera, frame)) return result + "read " + std::to_string(read) + " never came";
      turntable::Frame truth;
      renderer.Render(read, &truth);
      if (frame.bgr != truth.colour) result += "colour " + std::to_string(read) + " differs; ";
      if (!std::equal(frame.depth.begin(), frame.depth.end(), truth.depth.begin(), truth.depth.end())) {
        result += "depth " + std::to_string(read) + " differs; ";
      }
    }
    return result;
  });
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "");
}

TEST(Qs10Frames, UnreadableSceneOrMeshFileShowsNoDevice) {
  test_support::TempFolder dir;
  struct Case {
    const char* name;
    std::string scene;
  };
  const Case cases[] = {
      {"absent mesh file", R"({"object": ")" + (dir.Path() / "absent.stl").string() + R"("})"},
      // Read by the driver inside the application's process: nesting this
      // deep once overflowed its stack.
      {"scene nested too deep", R"({"noise": )" + std::string(200000, '[')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneFile scene(c.scene);
    const ChildOutcome outcome = RunWithVirtualCamera(scene.path, [] {
      return std::string(ulvo::Camera().InitCamera(TestConfig("qs10_640x480.json").c_str(), "") ? "ok"
                                                                                                : "failed");
    });
    ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
    EXPECT_EQ(outcome.result, "failed");
    EXPECT_NE(outcome.log.find("DepthCamQS10 opendevice error"), std::string::npos) << outcome.log;
  }
}

}  // namespace
