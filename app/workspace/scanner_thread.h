#pragma once

// The scanner thread: one cycle per camera frame while a scan device is
// open (grab, points, depth filter, distance rating, recording, the shown
// images), feeding the scanner while a scan runs and finishing the scan once
// it stops. Started once, never joined.
#include "shell/scan_cells.h"

// The thread procedure: runs cycles until the process ends or an exception
// escapes a cycle. A failed frame grab does not end it: it sets
// cameraStoppedSending and reads no frame until the stop sequence has closed
// that device, so a scan in progress is still finished and later devices are
// served.
void scannerThreadProc();

// One cycle. scanPending: ScanData has run since the last FinishScan (the
// thread's own state).
void RunScannerCycle(bool& scanPending);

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
