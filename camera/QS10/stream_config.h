#pragma once

#include <cstdint>
#include <string>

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

// Empty when the stream size fits the frame buffers we are willing to size
// from a file; otherwise what is wrong with it, also printed.
std::string StreamSizeProblem(const CameraStreamConfig& config);
