#pragma once

// offline3dscan.json, the offline scan's parameters, and the progress text
// it shows.
#include <string>

// The parameters of offline3dscan.json.
struct OfflineScanParameters {
  std::string dir;  // frame folder, relative to the work folder
  int width = 0;
  int height = 0;
  int frames = 0;
};

// Reads offline3dscan.json's four keys ("dir", "width", "height", "frame");
// an unreadable file throws JsonParser's error, a missing key or a wrong type
// std::runtime_error naming the file and the key.
OfflineScanParameters ReadOfflineScanParameters(const std::string& path);

// Whether the parameters can size the frame buffers: width and height at
// least 2, width * height at most 2^26 pixels (the scanner's own limit),
// frames at least 0.
bool OfflineScanParametersAreValid(const OfflineScanParameters& parameters);

// Why the recording in folder cannot be the one the parameters describe:
// the folder is missing or no folder, or a file of frame 0 holds another
// size than width x height needs (frames recorded at another resolution).
// Empty when nothing speaks against it; a missing, empty or unreadable
// frame file is left to the scan, which ends the recording there.
std::string RecordingMismatch(const std::string& folder, const OfflineScanParameters& parameters);

// The progress text after frame index of frames: the rounded percentage and
// "%" ("1%", ..., "100%").
std::string OfflineProgressText(int index, int frames);
