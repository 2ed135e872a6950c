#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

// The private record behind ulvo::DepthmapProcess.
struct DepthmapProcessContext {
  int32_t width = 0;
  int32_t height = 0;
  int32_t depthMin = 0;  // mm, copied from the scanner at construction
  int32_t depthMax = 0;
  // Edge filter work images: the two derivatives (16-bit signed), their
  // absolute values and the summed edge image (8-bit).
  cv::Mat gradientX, gradientY, edgeX, edgeY, edges;
  // Colour-table index of every pixel's point, taken while cutting to the
  // window (width x height).
  std::vector<uint8_t> colourIndex;
  uint32_t colorTable[256] = {};
  float depthSum = 0.0f;  // remaining depth / 30000 after the last Process
  int32_t removeDepthDetail = 0;
  int32_t externalNoise = 1000;
  int32_t nearObjectRun = 0;
};

// Fills the 256-entry depth colour table (24-bit values, low byte first).
void BuildDepthColorTable(uint32_t table[256]);
