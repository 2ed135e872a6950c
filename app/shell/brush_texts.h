// Texts of the smoothing brush.
#pragma once

// A stroke whose smoothing could not get the memory it needs: the log line
// and the box (caption, text).
constexpr const char* kSmoothingOutOfMemoryLog = "Smoothing stopped: out of memory";
constexpr const char* kSmoothingCaption = "Smooth";
constexpr const char* kSmoothingOutOfMemoryText =
    "There is not enough memory to smooth the brushed area, so the smoothing stopped. The mesh keeps what "
    "was smoothed before.";
