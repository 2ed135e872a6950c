/*
 * Tests how ScannerProcess is created and initialised. Init picks presets either by device and
 * range or by a config file name, then sizes the buffers in the shared ScanState. Failures show
 * message boxes, and ScanData checks the frame before doing any work. The opaque context is cast
 * to ScannerProcessContext so the tests can read its fields, and TheScanState exposes global state
 * that the latest Init has set up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>
#include <vector>

#include "reconstruction/scan/scan_state.h"
#include "reconstruction/scan/scanner_process_context.h"
#include "support/message_box_capture.h"
#include "tarvel3d/depthmap_process.h"
#include "tarvel3d/scanner_process.h"

namespace {

// Each class owns the context behind a raw pointer, so copying must stay disabled at compile time.
static_assert(!std::is_copy_constructible_v<ulvo::ScannerProcess>,
              "copies would share and double-free the context");
static_assert(!std::is_copy_assignable_v<ulvo::ScannerProcess>,
              "copies would share and double-free the context");
static_assert(!std::is_copy_constructible_v<ulvo::DepthmapProcess>,
              "copies would share and double-free the context");
static_assert(!std::is_copy_assignable_v<ulvo::DepthmapProcess>,
              "copies would share and double-free the context");

ScannerProcessContext* Ctx(ulvo::ScannerProcess& s) { return static_cast<ScannerProcessContext*>(s.context); }

bool IsZero(const ScannerConfigParam& p) {
  const ScannerConfigParam zero{};
  return std::memcmp(&p, &zero, sizeof(p)) == 0;
}

// A scanner that has only been constructed defaults to 512x512, has no ICP steps and no engine
// memory, and FinishScan returns null.
TEST(ScannerInit, NewScannerIsIdleAt512) {
  ulvo::ScannerProcess s;
  EXPECT_EQ(Ctx(s)->width, 512);
  EXPECT_EQ(Ctx(s)->height, 512);
  EXPECT_EQ(Ctx(s)->icpStepCount, 0);
  EXPECT_EQ(Ctx(s)->engineMemoryMB, 0u);
  EXPECT_EQ(s.FinishScan(), nullptr);
}

// For device QS10, the range decides the depth window, extra smoothing (read through int index 3)
// and the preview scale. Every range also stores all three presets, so presets[2] holds the long
// value 5000.
TEST(ScannerInit, DeviceAndRangeApplyThePresetAndSizeTheBuffers) {
  struct Case {
    int range, depthMin, depthMax, extraSmoothing;
    float previewScale;
  };
  for (Case k : {Case{0, 100, 250, 10, 1.0f}, Case{1, 200, 450, 5, 1.0f}, Case{2, 100, 1200, 1, 2.0f}}) {
    ulvo::ScannerProcess s;
    ASSERT_TRUE(
        s.Init(640, 480, ulvo::ScannerDevice_QS10, static_cast<ulvo::RangeParam_lib>(k.range), nullptr, ""));
    EXPECT_EQ(Ctx(s)->depthMin, k.depthMin);
    EXPECT_EQ(Ctx(s)->depthMax, k.depthMax);
    EXPECT_EQ(GetScannerConfigIntMember(s.context, 3), k.extraSmoothing);
    EXPECT_EQ(Ctx(s)->width, 640);
    EXPECT_EQ(Ctx(s)->height, 480);
    // This is global state, so each loop pass reads what the Init just above it wrote.
    const ScanState& state = TheScanState();
    EXPECT_EQ(state.currentPreviewScale, k.previewScale);
    // There are two triangles per grid cell: 2 × 639 × 479 = 612162. There is one map entry per
    // pixel: 640 × 480 = 307200.
    EXPECT_EQ(state.triangleBuffer.size(), 2u * 639 * 479);
    EXPECT_EQ(state.vertexIndexMap.size(), 640u * 480);
    EXPECT_EQ(Ctx(s)->presets[2].icpMinMatchedPoints, 5000.0f);
  }
}

TEST(ScannerInit, ExtraSmoothingIsReadOnlyThroughTheSetter) {
  ulvo::ScannerProcess s;
  ASSERT_TRUE(s.Init(640, 480, ulvo::ScannerDevice_QS10, ulvo::RangeParam_Middle, nullptr, ""));
  EXPECT_TRUE(SetScannerConfigIntMember(s.context, 3, 7));
  EXPECT_EQ(GetScannerConfigIntMember(s.context, 3), 5);
}

// Building each of the three presets shows its own box. Init then fails, and the presets, the
// worker count and extra smoothing all remain zero.
TEST(ScannerInit, UnsupportedDeviceWarnsThreeTimesAndFails) {
  test_support::MessageBoxCapture boxes;
  ulvo::ScannerProcess s;
  EXPECT_FALSE(
      s.Init(640, 480, static_cast<ulvo::ScannerDeviceType>(9), ulvo::RangeParam_Middle, nullptr, ""));
  ASSERT_EQ(boxes.boxes().size(), 3u);
  for (const auto& call : boxes.boxes()) {
    EXPECT_EQ(call.text, "Unsupported Devicehas no match case!!");
    EXPECT_EQ(call.caption, "ScannerConfigParam Warning");
  }
  for (const ScannerConfigParam& p : Ctx(s)->presets) EXPECT_TRUE(IsZero(p));
  EXPECT_EQ(Ctx(s)->workerThreadNum, 0);
  EXPECT_EQ(GetScannerConfigIntMember(s.context, 3), 0);
}

// An unknown range still stores all three presets but applies none, so depthMax stays 0 while
// presets[1] holds 450.
TEST(ScannerInit, RangeOutOfCaseShowsItsBoxAndAppliesNothing) {
  test_support::MessageBoxCapture boxes;
  ulvo::ScannerProcess s;
  EXPECT_FALSE(s.Init(640, 480, ulvo::ScannerDevice_QS10, static_cast<ulvo::RangeParam_lib>(3), nullptr, ""));
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "range out of case!!!");
  EXPECT_EQ(boxes.boxes()[0].caption, "ScannerProcess::Init() Error");
  EXPECT_EQ(Ctx(s)->depthMax, 0);
  EXPECT_EQ(Ctx(s)->presets[1].depthMax, 450);  // the presets themselves are stored
  EXPECT_EQ(GetScannerConfigIntMember(s.context, 3), 0);
}

// Both sizes must be at least 2, which rules out zero, negatives and 1<<20. 2x2 is the smallest
// size accepted, one grid cell. The overload that takes a file name enforces the same limit.
TEST(ScannerInit, SizesBelowTwoAreRefused) {
  ulvo::ScannerProcess s;
  EXPECT_FALSE(s.Init(1, 480, ulvo::ScannerDevice_QS10, ulvo::RangeParam_Middle, nullptr, ""));
  EXPECT_FALSE(s.Init(640, 0, "Scanner_S_VGA_dispar53.xml", nullptr, ""));
  EXPECT_FALSE(s.Init(-640, -480, ulvo::ScannerDevice_QS10, ulvo::RangeParam_Middle, nullptr, ""));
  EXPECT_FALSE(s.Init(1 << 20, 1 << 20, ulvo::ScannerDevice_QS10, ulvo::RangeParam_Middle, nullptr, ""));
  EXPECT_TRUE(s.Init(2, 2, ulvo::ScannerDevice_QS10, ulvo::RangeParam_Middle, nullptr, ""));
}

// The file-name overload matches the S, M or L name anywhere in the string, so paths and suffixes
// are accepted. It leaves extraSmoothingPasses untouched, so 42 survives. Its L case expects 40000
// matched points, not the 5000 of the long preset.
TEST(ScannerInit, PresetNameChoosesByContainedName) {
  struct Case {
    const char* name;
    int depthMax;
    int minMatched;
  };
  for (Case k :
       {Case{"cfg/Scanner_S_VGA_dispar53.xml", 250, 1000}, Case{"Scanner_M_HD_dispar50.xml.bak", 450, 5000},
        Case{"x_Scanner_L_VGA_dispar0.xml", 1200, 40000}}) {
    ulvo::ScannerProcess s;
    Ctx(s)->extraSmoothingPasses = 42;
    ASSERT_TRUE(s.Init(640, 480, k.name, nullptr, ""));
    EXPECT_EQ(Ctx(s)->depthMax, k.depthMax) << k.name;
    EXPECT_EQ(Ctx(s)->icpMinMatchedPoints, k.minMatched) << k.name;
    EXPECT_EQ(Ctx(s)->presets[1].depthMin, 200);
    EXPECT_EQ(Ctx(s)->extraSmoothingPasses, 42);
  }
}

// A null name and an unknown name each show one box, and both boxes share the same caption.
TEST(ScannerInit, PresetNameFailuresShowTheirBoxes) {
  test_support::MessageBoxCapture boxes;
  ulvo::ScannerProcess s;
  EXPECT_FALSE(s.Init(640, 480, nullptr, nullptr, ""));
  EXPECT_FALSE(s.Init(640, 480, "Scanner_X.xml", nullptr, ""));
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[0].text, "Unvalid parameter 'config_filename' is null pointer");
  EXPECT_EQ(boxes.boxes()[1].text,
            "Unvalid parameter 'config_filename'. Valid value has 3 options, Scanner_S_VGA_dispar53.xml, "
            "Scanner_M_HD_dispar50.xml, Scanner_L_VGA_dispar0.xml");
  EXPECT_EQ(boxes.boxes()[0].caption, "ScannerProcess::Init() failure");
  EXPECT_EQ(boxes.boxes()[1].caption, "ScannerProcess::Init() failure");
}

// A 10x6 frame does not match the 8x6 Init size, so it is refused before any step runs. Its x
// values are not even negated.
TEST(ScannerInit, FrameOfAnotherSizeIsRejectedUntouched) {
  ulvo::ScannerProcess s;
  ASSERT_TRUE(s.Init(8, 6, ulvo::ScannerDevice_QS10, ulvo::RangeParam_Middle, nullptr, ""));
  std::vector<float> points(3 * 10 * 6, 300.0f);
  std::vector<unsigned char> colour(3 * 10 * 6, 7);
  EXPECT_FALSE(s.ScanData(colour.data(), points.data(), 10, 6, nullptr));
  EXPECT_EQ(points[0], 300.0f);  // not even mirrored
}

// Without Init, ScanData fails even when the size matches the 512x512 default.
TEST(ScannerInit, ScanBeforeInitIsRejected) {
  ulvo::ScannerProcess s;
  std::vector<float> points(3 * 512 * 512, 300.0f);
  EXPECT_FALSE(s.ScanData(nullptr, points.data(), 512, 512, nullptr));
}

// At z = 2000 every point is beyond 2 × 450. ScanData still succeeds and negates x in place (1 + i
// becomes -1 - i), but it leaves the preview and the pose untouched and FinishScan still returns
// null.
TEST(ScannerInit, FrameOutsideTheWindowIsMirroredAndChangesNothing) {
  ulvo::ScannerProcess s;
  ASSERT_TRUE(s.Init(8, 6, ulvo::ScannerDevice_QS10, ulvo::RangeParam_Middle, nullptr, ""));
  std::vector<float> points(3 * 48);
  for (int i = 0; i < 48; ++i) {
    points[3 * i] = 1.0f + i;
    points[3 * i + 2] = 2000.0f;  // beyond 2 x depthMax
  }
  std::vector<unsigned char> preview(3 * 48, 9);
  const double before = Ctx(s)->pose[0];
  EXPECT_TRUE(s.ScanData(nullptr, points.data(), 8, 6, preview.data()));
  for (int i = 0; i < 48; ++i) EXPECT_EQ(points[3 * i], -1.0f - i);
  EXPECT_EQ(preview, std::vector<unsigned char>(3 * 48, 9));
  EXPECT_EQ(Ctx(s)->pose[0], before);
  EXPECT_EQ(s.FinishScan(), nullptr);
}

}  // namespace
