#pragma once

// The offline scan: recorded frames replayed through the reconstruction on
// the main thread (no scan device open), with a progress window, the mesh
// put into slot 0. Parameters come from <workFolder>/offline3dscan.json.
#include <string>

#include "tarvel3d.h"
#include "workspace/offline_scan_parameters.h"

// Device name and status reported by the camera the offline scan opens.
extern char offlineDeviceName[256];
extern int offlineCameraStatus;

// Runs the offline scan of offline3dscan.json (main thread, from the index
// page). A missing file, or anything but a regular file, logs and shows its
// box; that box and the failure box carry the reason after the text: the
// file and why it cannot be opened, a missing or mistyped key, parameters
// that cannot size the frames, a frame folder that is missing or no
// folder, frame files of another size than the parameters need (then
// nothing is fused), a set-up that throws (the camera's configuration). A
// scan without result shows the failure box alone. A finished mesh
// replaces slot 0's (not saved yet) and the edit page follows; otherwise
// the index page stays.
void RunOfflineScan();

// Fuses frames 0 .. frames - 1 of width x height from folder with the
// middle preset of the configured camera's model (which must be connected),
// ending early, with a log line, at the first frame that is not complete (a
// file missing, empty, short or not a regular file). The mesh (the
// caller's), or null when the folder is missing, the camera or the scanner
// cannot be set up, or no frame was fused. The scanner stays in scanDevice.scannerProcess. A
// camera configuration that cannot be used throws (CameraConfigPath,
// JsonParser).
TriangleMesh* OfflineScanFromFrames(const char* folder, int width, int height, int frames);
