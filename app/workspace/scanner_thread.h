#pragma once

// The scanner thread: one cycle per camera frame while a scan device is
// open (grab, points, depth filter, distance rating, recording, the shown
// images), feeding the scanner while a scan runs and finishing the scan once
// it stops. Started once, never joined.
#include "shell/scan_cells.h"

// The thread procedure: runs cycles until a frame grab fails (then it posts
// WM_CLOSE to the main window) or an exception escapes a cycle.
void scannerThreadProc();

// One cycle. scanPending: ScanData has run since the last FinishScan (the
// thread's own state). False when the thread must end (a failed grab, after
// posting WM_CLOSE).
bool RunScannerCycle(bool& scanPending);

// Paints the 5-pixel frame of a cols x rows image (3 bytes per pixel, B G R)
// yellow: the preview of a frame the scanner rejected.
void DrawImageBorder(unsigned char* image, int cols, int rows);

// The cycle's own work besides the camera and the library calls.
// The depth frame's sum / 30000 (0: no depth in view).
float DepthSumLevelOf(const cv::Mat& depth);
// Under frameLock: the grabbed colour and the depth colour become the shown
// images, and hasNewFrame is set.
void PublishShownFrame(ScanDevice& device);
// Under frameLock: the scan preview becomes the shown one.
void PublishShownPreview(ScanDevice& device);
