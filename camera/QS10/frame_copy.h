#pragma once

#include <OniCTypes.h>

// Whether frame holds a width x height image in format, with rows of
// bytesPerPixel * width bytes that lie, stride bytes apart, inside its data.
// A driver that ignored the configured mode fails this check.
bool FrameMatches(const OniFrame& frame, int width, int height, OniPixelFormat format, int bytesPerPixel);

// Copies a checked RGB888 frame row by row into tightly packed B, G, R.
void CopyRgbFrameToBgr(const OniFrame& frame, unsigned char* bgr);

// Copies a checked 16-bit depth frame row by row into tightly packed rows.
void CopyDepthFrame(const OniFrame& frame, unsigned short* depth);
