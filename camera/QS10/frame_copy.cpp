/*
 * Checks an OpenNI2 frame against the configured size and format, then copies its padded rows into
 * tightly packed caller buffers. FrameMatches must pass before either copy runs, because the
 * copies trust frame.width, frame.height and frame.stride.
 */
#include "frame_copy.h"

#include <cstdint>
#include <cstring>

bool FrameMatches(const OniFrame& frame, int width, int height, OniPixelFormat format, int bytesPerPixel) {
  if (frame.data == nullptr || frame.width != width || frame.height != height || width <= 0 || height <= 0 ||
      frame.videoMode.pixelFormat != format) {
    return false;
  }
  const int64_t rowBytes = int64_t(width) * bytesPerPixel;
  if (frame.stride < rowBytes || frame.dataSize < 0) return false;
  // The last row needs only rowBytes, not a whole stride: a 640x480 RGB frame with stride 2048
  // needs 2048*479+1920 = 982912 bytes.
  return int64_t(frame.stride) * (height - 1) + rowBytes <= frame.dataSize;
}

void CopyRgbFrameToBgr(const OniFrame& frame, unsigned char* bgr) {
  const auto* source = static_cast<const unsigned char*>(frame.data);
  for (int row = 0; row < frame.height; ++row) {
    const unsigned char* rgb = source + int64_t(row) * frame.stride;
    unsigned char* out = bgr + int64_t(row) * frame.width * 3;
    for (int column = 0; column < frame.width; ++column, rgb += 3, out += 3) {
      out[0] = rgb[2];
      out[1] = rgb[1];
      out[2] = rgb[0];
    }
  }
}

void CopyDepthFrame(const OniFrame& frame, unsigned short* depth) {
  const auto* source = static_cast<const unsigned char*>(frame.data);
  const size_t rowBytes = size_t(frame.width) * sizeof(unsigned short);
  for (int row = 0; row < frame.height; ++row) {
    std::memcpy(depth + int64_t(row) * frame.width, source + int64_t(row) * frame.stride, rowBytes);
  }
}
