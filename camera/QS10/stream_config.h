#pragma once

#include <cstdint>

// The camera configuration file: stream size (both streams) and rates.
struct CameraStreamConfig {
  int32_t streamWidth = 0;
  int32_t streamHeight = 0;
  int32_t depthFps = 0;
  int32_t rgbFps = 0;
};

// Reads the four required integer keys of the JSON file at path. A missing
// file, malformed JSON, a missing key or a non-integer value throws the
// property-tree exception.
CameraStreamConfig ReadCameraStreamConfig(const char* path);

// Prints the configuration block of the start-up log.
void PrintCameraStreamConfig(const CameraStreamConfig& config);

// Whether the stream size fits the frame buffers we are willing to size
// from a file; prints the reason when it does not.
bool StreamSizeIsUsable(const CameraStreamConfig& config);
