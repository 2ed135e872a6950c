#pragma once

// The camera preview of the scan set-up and scanning pages and its distance
// indicator. Main thread, OpenGL context current, while a scan device is
// open (isCameraReady).

// Turns a new frame of the scanner thread (if one arrived) into
// previewTexture: the masked live picture on the set-up page, the
// reconstruction's preview while scanning. On pages 2 and 3 draws the
// texture's quad, centred 80 pixels above the window centre, and the
// distance indicator.
void DrawCameraPreview();
