#pragma once

// Recorded camera frames: the raw depth, colour and point files that the S
// key writes while a scan device is open (frame_recording.h), and their
// reader for the offline scan. Files are memory images without header: depth<n>.bin W*H*2 bytes
// (unsigned 16-bit), color<n>.bin W*H*3 (B, G, R), cloud<n>.bin W*H*12
// (float x, y, z in mm, x not yet mirrored), n at least three digits.
#include <cstddef>
#include <string>

// The three file paths of frame number in folder: depth, colour, cloud.
struct FramePaths {
  std::string depth, colour, cloud;
};
FramePaths RecordedFramePaths(const std::string& folder, unsigned number);

// Whether name (a file name without folder) is one that RecordedFramePaths
// gives for some frame number: "depth007.bin" and "cloud1000.bin" are,
// "depth07.bin", "depth0007.bin" and "depth007.bin.old" are not.
bool IsRecordedFrameFileName(const std::string& name);

// The bytes each file of one width x height frame holds.
struct FrameSizes {
  size_t depth, colour, cloud;
};
FrameSizes RecordedFrameSizes(int width, int height);

// Reads the depth, colour and cloud files of one w x h frame into the
// buffers (w*h, w*h*3 and w*h*3 elements), logging each file's ", done." or
// ", fail.". Only regular files are read, and none waits for a writer (a
// FIFO fails at once). A missing or short file leaves its buffer
// zero-filled. True when all three files hold exactly their size.
bool ReadCameraFrameFiles(const char* colourPath, const char* depthPath, const char* cloudPath,
                          unsigned char* colour, unsigned short* depth, float* cloud, int width, int height);

// The number of w x h frames 0, 1, ... of folder up to the first that is
// not complete (a file missing, not a regular file, empty, short or longer
// than a w x h frame's), at most limit: a recording's frame count, whatever
// number a parameter file claims. Logs one line naming the reason when it
// stops before limit.
int CountRecordedFrames(const std::string& folder, int limit, int width, int height);
