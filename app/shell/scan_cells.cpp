/*
 * Definitions of the shared scan cells: every flag starts false, the counters and levels start at
 * zero and the finished mesh starts null, so start-up assumes no scan, open device or running
 * thread.
 */
#include "shell/scan_cells.h"

ScanDevice scanDevice;
std::mutex frameLock;
std::atomic<bool> isScanning{false};
std::atomic<bool> isCameraReady{false};
bool hasNewFrame = false;
std::atomic<bool> hasNewMesh{false};
std::atomic<float> depthSumLevel{0.0f};
std::atomic<int> depthRangeBin{0};
std::atomic<unsigned> scannerCycleCount{0};
std::atomic<TriangleMesh*> finishedScanMesh{nullptr};
std::atomic<bool> cameraStoppedSending{false};
bool scannerThreadStarted = false;
std::atomic<bool> scannerThreadAlive{false};
std::atomic<bool> scannerSuspendRequested{false};
std::atomic<bool> scannerThreadParked{false};
