#pragma once

// Recorded camera frames: the raw depth, colour and point files that the S
// key writes while a scan device is open, and their reader for the offline
// scan. Files are memory images without header: depth<n>.bin W*H*2 bytes
// (unsigned 16-bit), color<n>.bin W*H*3 (B, G, R), cloud<n>.bin W*H*12
// (float x, y, z in mm, x not yet mirrored), n at least three digits.
#include <atomic>
#include <cstddef>
#include <string>

// Number of the next recorded frame; counts up for the whole run, so later
// scan devices continue the numbering. Written by the scanner thread.
extern std::atomic<unsigned> frameRecordCount;

// Writes the open scan device's grabbed depth, colour and points into
// <workFolder>/tmp (made when missing) as frame frameRecordCount and counts
// it. Logs each file that cannot be written with the C library's error, and
// the done line only when all three were written. Scanner thread; true.
bool ExportCameraFrameFiles();

// The three file paths of frame number in folder: depth, colour, cloud.
struct FramePaths {
  std::string depth, colour, cloud;
};
FramePaths RecordedFramePaths(const std::string& folder, unsigned number);

// Reads the depth, colour and cloud files of one w x h frame into the
// buffers (w*h, w*h*3 and w*h*3 elements), logging each file's ", done." or
// ", fail.". A missing or short file leaves its buffer zero-filled. True when
// all three files held their full size.
bool ReadCameraFrameFiles(const char* colourPath, const char* depthPath, const char* cloudPath,
                          unsigned char* colour, unsigned short* depth, float* cloud, int width, int height);
