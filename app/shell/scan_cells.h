#pragma once

// The scan device and the cells the scanner thread shares with the main
// thread (frame compositor, pages, window procedure). The workspace opens,
// drives and closes the device; the shell only reads these.
#include <GL/gl.h>

#include <atomic>
#include <mutex>
#include <opencv2/core.hpp>
#include <vector>

#include "camhub.h"
#include "shell/device_frame.h"
#include "shell/preview_cells.h"
#include "tarvel3d.h"

// Everything a live scan uses: the camera, the reconstruction, the depth
// filter and their frame images. Written by the main thread while the
// scanner thread leaves it alone (isCameraReady false and no scan pending);
// while a device is open the working images belong to the scanner thread and
// the shown images are shared under frameLock.
struct ScanDevice {
  ulvo::Camera* scanCamera = nullptr;
  // May also hold the scanner of the last offline scan.
  ulvo::ScannerProcess* scannerProcess = nullptr;
  ulvo::DepthmapProcess* depthmapProcess = nullptr;
  int frameWidth = 0;
  int frameHeight = 0;
  int sizeIndex = 0;  // 0 small, 1 medium, 2 large
  RoiRect deviceRoi{0, 0, 0, 0};
  ulvo::AreaRect depthRatingArea{0, 0, 0, 0};  // {0, H, W, 0}
  cv::Mat grabColour;                          // CV_8UC3, the camera's frame; recorded
  cv::Mat scanColour;                          // CV_8UC3, copy handed to ScanData (mirrored there)
  cv::Mat grabDepth;                           // CV_16UC1, filtered in place
  std::vector<float> cloudFrame;               // W x H x 3, mm
  cv::Mat workDepthColour;                     // CV_8UC3
  cv::Mat workScanPreview;                     // CV_8UC3
  // What the frame compositor shows; written and read only under frameLock.
  cv::Mat shownColour, shownDepthColour, shownScanPreview;
  GLuint previewTexture = 0;  // main thread only
};
extern ScanDevice scanDevice;

// Guards hasNewFrame together with the shown images of the scan device. The
// only lock of the application; nothing else is taken while it is held.
extern std::mutex frameLock;

// A scan runs: the start button sets it, the stop and retry buttons, the
// stop sequence and the comparison loaders clear it. Read by the scanner
// thread, the frame compositor and the pages.
extern std::atomic<bool> isScanning;
// A scan device is open and the scanner thread may use it: set by the main
// thread after a successful open, cleared by the stop sequence. Read by the
// scanner thread, the frame compositor, the pages and the close handling.
extern std::atomic<bool> isCameraReady;
// New shown images: set by the scanner thread, tested and cleared by the
// frame compositor, both under frameLock.
extern bool hasNewFrame;
// A mesh waits in finishedScanMesh (or slot 0 changed): set by the scanner
// thread, the offline scan and the comparison loaders; cleared by the frame
// compositor.
extern std::atomic<bool> hasNewMesh;
// Sum of the last depth frame / 30000 (0: nothing in view) and the index of
// its most populated depth band: written by the scanner thread, read by the
// frame compositor's indicators.
extern std::atomic<float> depthSumLevel;
extern std::atomic<int> depthRangeBin;
// Completed scanner-thread cycles: written by the scanner thread, read by the
// stop sequence.
extern std::atomic<unsigned> scannerCycleCount;
// The mesh of a finished live scan: stored by the scanner thread before it
// sets hasNewMesh, taken (exchange with null) by the frame compositor.
extern std::atomic<TriangleMesh*> finishedScanMesh;

// The camera stopped sending frames: set by the scanner thread when a frame
// grab fails, after which it leaves the device alone; read by the scan pages,
// which end the scan or the preview and say so; cleared by the stop sequence
// once the thread has let go of the device.
extern std::atomic<bool> cameraStoppedSending;

// The scanner thread has been started (main thread only; it is started once).
extern bool scannerThreadStarted;
// The scanner thread runs its cycles: set by the starter, cleared when the
// thread ends (an escaping exception). Read by the stop sequence.
extern std::atomic<bool> scannerThreadAlive;
// The window's close handling asks the thread to stop before its next cycle
// (main thread writes); the thread confirms with scannerThreadParked and
// then touches nothing until the request is withdrawn.
extern std::atomic<bool> scannerSuspendRequested;
extern std::atomic<bool> scannerThreadParked;
