/*
 * Tests the meshio number text routines against fixed references: FormatFixed must equal
 * snprintf's "%.*f", FormatShortest must parse back through ParseFloat to the same bits,
 * ParseFloat must accept the usual decimal forms and refuse the rest, and AtoiPrefix must read
 * leading digits and saturate. Random cases come from random 32-bit patterns, which reach every
 * float exponent.
 */
#include "mesh/files/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

std::string Fixed(double v, int decimals) {
  char out[meshio::kNumberTextBytes];
  // FormatFixed returns the end of what it wrote, which bounds the string.
  return std::string(out, meshio::FormatFixed(out, v, decimals));
}

std::string Printf(double v, int decimals) {
  char out[128];
  std::snprintf(out, sizeof out, "%.*f", decimals, v);
  return out;
}

float RandomFloat(std::mt19937& random) {
  uint32_t bits = random();
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The test runs in the "C" locale, where printf is the reference.
TEST(NumberText, FixedMatchesPrintfBitForBit) {
  // A fixed seed makes every run test the same values.
  std::mt19937 random(11);
  for (int i = 0; i < 200000; ++i) {
    const float v = RandomFloat(random);
    // NaN and infinity patterns are skipped; only finite values are compared.
    if (!std::isfinite(v)) continue;
    for (const int decimals : {5, 6}) ASSERT_EQ(Fixed(v, decimals), Printf(v, decimals)) << v;
  }
  // Exact halves round to even as printf does; small negatives keep a sign.
  for (const double v : {0.125, 0.375, 2.5, -0.0, -1e-9, 1e-7, 3.4028234663852886e38, 0.0000049999999,
                         0.0000050000001, 123.4567850}) {
    // Exact halves must round to even like printf: 0.125 at two decimals gives "0.12", and −1e-9
    // at two decimals gives "-0.00".
    for (const int decimals : {0, 2, 5, 6}) EXPECT_EQ(Fixed(v, decimals), Printf(v, decimals)) << v;
  }
}

TEST(NumberText, ShortestTextReadsBackExactly) {
  std::mt19937 random(5);
  char out[meshio::kNumberTextBytes];
  for (int i = 0; i < 200000; ++i) {
    const float v = RandomFloat(random);
    if (!std::isfinite(v)) continue;
    char* end = meshio::FormatShortest(out, v);
    float back = 0;
    ASSERT_TRUE(meshio::ParseFloat(out, end, &back)) << std::string(out, end);
    // Bits are compared, so 0 and −0 must stay apart.
    ASSERT_EQ(std::memcmp(&back, &v, sizeof v), 0) << std::string(out, end);
  }
}

TEST(NumberText, ParsesWhatOtherToolsWriteAndRefusesTheRest) {
  struct {
    const char* text;
    bool ok;
    float value;
  } cases[] = {{"1.5", true, 1.5f}, {"+1.5", true, 1.5f},   {"-2", true, -2.0f},   {".5", true, 0.5f},
               {"5.", true, 5.0f},  {"1e3", true, 1000.0f}, {"1E-2", true, 0.01f}, {"1e-50", true, 0.0f},
               {"1e39", false, 0},  {"1,5", false, 0},      {"1.5x", false, 0},    {"", false, 0},
               {"+", false, 0},     {"abc", false, 0},      {"+-1", false, 0},     {"0x10", false, 0}};
  for (const auto& c : cases) {
    float v = -99.0f;
    // "1e-50" is accepted and underflows to 0, while "1e39", beyond float, is refused.
    EXPECT_EQ(meshio::ParseFloat(c.text, c.text + std::strlen(c.text), &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(NumberText, AtoiTakesTheLeadingDigitsAndSaturates) {
  struct {
    const char* text;
    int64_t value;
  } cases[] = {{"12", 12},
               {"-7", -7},
               {"+3", 3},
               {"12abc", 12},
               {"", 0},
               {"abc", 0},
               {"-", 0},
               {"99999999999999", 2147483647},
               {"-99999999999999", -2147483648LL}};
  // Results saturate at the int32 limits, and text with no digits gives 0.
  for (const auto& c : cases)
    EXPECT_EQ(meshio::AtoiPrefix(c.text, c.text + std::strlen(c.text)), c.value) << c.text;
}

}  // namespace
