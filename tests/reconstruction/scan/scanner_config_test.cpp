/*
 * Tests the scanner preset generator and the indexed accessors for live settings. Presets come
 * from GanerateScannerConfigParam for a range and a device, are released through
 * ReleaseScannerConfigParam, and are compared byte for byte. The LiveSettings fixture passes the
 * address of a ScannerProcessContext as the opaque handle that SetScannerConfig and the Get/Set
 * member functions read and write.
 */
#include "tarvel3d/scanner_config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "reconstruction/scan/scanner_process_context.h"
#include "support/message_box_capture.h"

namespace {

// Ties each generated record to ReleaseScannerConfigParam, so records are released even when an
// ASSERT leaves a test early.
struct PresetDeleter {
  void operator()(ScannerConfigParam* p) const { ReleaseScannerConfigParam(p); }
};
using PresetPtr = std::unique_ptr<ScannerConfigParam, PresetDeleter>;

// Takes plain ints and casts them, so tests can pass values outside the named enum members, such
// as device 6 or range 100.
PresetPtr Preset(int range, int device) {
  return PresetPtr(GanerateScannerConfigParam(static_cast<ulvo::RangeParam_lib>(range),
                                              static_cast<ulvo::ScannerDeviceType>(device)));
}

// Compares raw bytes, so every float must match exactly, not just within EXPECT_FLOAT_EQ's
// tolerance.
bool SameRecord(const ScannerConfigParam& a, const ScannerConfigParam& b) {
  return std::memcmp(&a, &b, sizeof(a)) == 0;
}

TEST(ScannerPresets, MiddleDepthWindowDependsOnDevice) {
  struct Case {
    int device, depthMin, depthMax;
  };
  // With the middle range, devices 1 and 5 give the window 200..450 and devices 2 to 4 give
  // 250..400. The other checked fields are the same for all five devices.
  for (Case c :
       {Case{1, 200, 450}, Case{5, 200, 450}, Case{2, 250, 400}, Case{3, 250, 400}, Case{4, 250, 400}}) {
    PresetPtr p = Preset(1, c.device);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->depthMin, c.depthMin) << "device " << c.device;
    EXPECT_EQ(p->depthMax, c.depthMax) << "device " << c.device;
    EXPECT_EQ(p->averagingPasses, 3);
    EXPECT_FLOAT_EQ(p->colorSpreadRange, 0.5f);
    EXPECT_FLOAT_EQ(p->icpMinMatchedPoints, 5000.0f);
  }
}

// Device 5 is the reference, and the short and long records of devices 1 to 4 must match it byte
// for byte.
TEST(ScannerPresets, ShortAndLongAreTheSameForEveryDevice) {
  PresetPtr s5 = Preset(0, 5), l5 = Preset(2, 5);
  for (int device = 1; device <= 4; ++device) {
    EXPECT_TRUE(SameRecord(*Preset(0, device), *s5)) << device;
    EXPECT_TRUE(SameRecord(*Preset(2, device), *l5)) << device;
  }
}

TEST(ScannerPresets, TableValuesOfShortAndLong) {
  PresetPtr s = Preset(0, 5), l = Preset(2, 5);
  // The braces fill the fields by position, so these literals must follow the declaration order of
  // ScannerConfigParam and must change whenever that order does.
  const ScannerConfigParam expectShort = {4,   1.0f, 1.0f, 20.0f, 0.3f, 1.0f, 1000.0f, 1.5f, 0.0f,
                                          100, 250,  0,    0,     0,    0,    2000,    0,    0};
  const ScannerConfigParam expectLong = {4,   2.5f, 1.0f, 20.0f, 0.8f, 2.0f, 5000.0f, 3.0f, 0.0f,
                                         100, 1200, 15,   0,     1,    0,    5000,    0,    0};
  EXPECT_TRUE(SameRecord(*s, expectShort));
  EXPECT_TRUE(SameRecord(*l, expectLong));
}

// Each unsupported device shows one box, so there are three in all. Each still returns a non-null
// record of all zeros.
TEST(ScannerPresets, UnsupportedDeviceWarnsAndGivesZeroedRecord) {
  test_support::MessageBoxCapture boxes;
  const ScannerConfigParam zero{};
  for (int device : {0, 6, -1}) {
    PresetPtr p = Preset(1, device);
    ASSERT_TRUE(p);
    EXPECT_TRUE(SameRecord(*p, zero));
  }
  ASSERT_EQ(boxes.boxes().size(), 3u);
  EXPECT_EQ(boxes.boxes()[0].text, "Unsupported Devicehas no match case!!");
  EXPECT_EQ(boxes.boxes()[0].caption, "ScannerConfigParam Warning");
}

// A range outside the table also gives a zeroed record, but unlike a bad device it shows no box.
TEST(ScannerPresets, RangeOutsideTableGivesZeroedRecordSilently) {
  test_support::MessageBoxCapture boxes;
  for (int range : {-1, 3, 100}) {
    PresetPtr p = Preset(range, 5);
    ASSERT_TRUE(p);
    EXPECT_TRUE(SameRecord(*p, ScannerConfigParam{}));
  }
  EXPECT_TRUE(boxes.boxes().empty());
}

// Each test gets a fresh, value-initialized context, and handle() hands its address to the void*
// API.
class LiveSettings : public ::testing::Test {
 protected:
  ScannerProcessContext context{};
  void* handle() { return &context; }
};

// 4999.9 is stored as 4999, so the float is truncated, not rounded. Fields outside the preset,
// such as extraSmoothingPasses, width and pose, must keep their values.
TEST_F(LiveSettings, SetScannerConfigTruncatesMinMatchedAndKeepsOtherState) {
  ScannerConfigParam preset = *Preset(1, 5);
  preset.icpMinMatchedPoints = 4999.9f;
  context.extraSmoothingPasses = 7;
  context.width = 640;
  context.pose[3] = 12.5;
  EXPECT_TRUE(SetScannerConfig(handle(), &preset));
  EXPECT_EQ(context.icpMinMatchedPoints, 4999);
  EXPECT_EQ(context.depthMin, 200);
  EXPECT_EQ(context.depthMax, 450);
  EXPECT_EQ(context.averagingPasses, 3);
  EXPECT_EQ(context.minComponentTriangles, 2000);
  EXPECT_FLOAT_EQ(context.colorSpreadRange, 0.5f);
  EXPECT_EQ(context.extraSmoothingPasses, 7);
  EXPECT_EQ(context.width, 640);
  EXPECT_EQ(context.pose[3], 12.5);
}

// Indices 0 to 7 map to the listed fields. Index 5 has no float field of its own: it stores
// icpMinMatchedPoints as an int, so 1.25 + 5 = 6.25 is stored as 6 and reads back as 6.0f.
TEST_F(LiveSettings, FloatIndexTableReadsAndWrites) {
  const float* fields[] = {&context.volumePitch,      &context.dataNoise,    &context.icpSearchRange,
                           &context.colorSpreadRange, &context.previewScale, nullptr,
                           &context.icpMaxError,      &context.noMotionError};
  for (unsigned index = 0; index < 8; ++index) {
    const float value = 1.25f + static_cast<float>(index);
    EXPECT_TRUE(SetScannerConfigFloatMember(handle(), index, value));
    EXPECT_FLOAT_EQ(GetScannerConfigFloatMember(handle(), index), index == 5 ? 6.0f : value) << index;
    if (fields[index] != nullptr) {
      EXPECT_FLOAT_EQ(*fields[index], value);
    }
  }
  EXPECT_EQ(context.icpMinMatchedPoints, 6);
}

TEST_F(LiveSettings, MinMatchedReadsBackAsFloat) {
  ScannerConfigParam preset = *Preset(0, 5);
  SetScannerConfig(handle(), &preset);
  EXPECT_EQ(GetScannerConfigFloatMember(handle(), 5), 1000.0f);
}

// Index 3 is skipped because extraSmoothingPasses ignores writes, which is checked separately.
TEST_F(LiveSettings, IntIndexTableReadsAndWrites) {
  const int32_t* fields[] = {
      &context.workerThreadNum,       &context.depthMin,      &context.depthMax,  nullptr,
      &context.averagingPasses,       &context.erosionPasses, &context.reserved1, &context.reserved2,
      &context.minComponentTriangles, &context.reserved3,     &context.reserved4};
  for (unsigned index = 0; index < 11; ++index) {
    if (index == 3) continue;
    EXPECT_TRUE(SetScannerConfigIntMember(handle(), index, 100 + static_cast<int>(index)));
    EXPECT_EQ(GetScannerConfigIntMember(handle(), index), 100 + static_cast<int>(index));
    EXPECT_EQ(*fields[index], 100 + static_cast<int>(index));
  }
}

// Each setter refuses a negative value with false and leaves the old value in place.
TEST_F(LiveSettings, NegativeValuesAreRefusedAndNothingStored) {
  context.volumePitch = 1.0f;
  context.depthMin = 200;
  EXPECT_FALSE(SetScannerConfigFloatMember(handle(), 0, -0.5f));
  EXPECT_FALSE(SetScannerConfigIntMember(handle(), 1, -1));
  EXPECT_FLOAT_EQ(context.volumePitch, 1.0f);
  EXPECT_EQ(context.depthMin, 200);
}

// Out-of-range indices report success but store nothing. The memcmp checks the span from
// workerThreadNum up to engineMemoryMB. The getters return -1 instead, including for the largest
// unsigned index.
TEST_F(LiveSettings, IndicesOutsideTheTablesStoreNothingButSucceed) {
  const ScannerProcessContext before = context;
  EXPECT_TRUE(SetScannerConfigFloatMember(handle(), 8, 1.0f));
  EXPECT_TRUE(SetScannerConfigIntMember(handle(), 11, 5));
  EXPECT_EQ(std::memcmp(&before.workerThreadNum, &context.workerThreadNum,
                        offsetof(ScannerProcessContext, engineMemoryMB) -
                            offsetof(ScannerProcessContext, workerThreadNum)),
            0);
  EXPECT_EQ(GetScannerConfigIntMember(handle(), 11), -1);
  EXPECT_EQ(GetScannerConfigFloatMember(handle(), 8), -1.0f);
  EXPECT_EQ(GetScannerConfigFloatMember(handle(), 0xFFFFFFFFu), -1.0f);
}

// The write reports success, yet the old value 5 remains.
TEST_F(LiveSettings, ExtraSmoothingIsReadOnly) {
  context.extraSmoothingPasses = 5;
  EXPECT_TRUE(SetScannerConfigIntMember(handle(), 3, 7));
  EXPECT_EQ(GetScannerConfigIntMember(handle(), 3), 5);
}

// 1e20 is beyond the int32 range, so the stored value is clamped to INT32_MAX.
TEST_F(LiveSettings, HugeMinMatchedSaturatesInsteadOfOverflowing) {
  EXPECT_TRUE(SetScannerConfigFloatMember(handle(), 5, 1e20f));
  EXPECT_EQ(context.icpMinMatchedPoints, INT32_MAX);
}

}  // namespace
