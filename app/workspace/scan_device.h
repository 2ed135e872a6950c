#pragma once

// The scan device: opening the camera, the reconstruction and the depth
// filter for the chosen object size and resolution, and closing them again
// once the scanner thread has let go. Main thread only.
#include <GL/gl.h>

#include <cstdint>
#include <string>

#include "tarvel3d.h"

// 64-bit FNV-1a over the bytes of text up to its terminating zero, each byte
// sign-extended before the exclusive-or (so bytes above 0x7F hash as their
// negative char values do).
uint64_t HashString(const char* text);

// The reconstruction preset's device type of a camera device name: "QS10"
// 5, "QD200" 1, "QD250" 2, "QD280" 3, "D415" 4; 0 for an empty or unknown
// name.
int DeviceTypeOfName(const std::string& name);

// Opens the scan device for sizeModeName and resolutionName: camera, scanner
// (its preset chosen by the object size; at 1280 columns the volume pitch
// becomes sqrt(0.5) mm), depth filter, zero-filled images and the preview
// texture. A camera that cannot be initialised shows its box and ends the
// process. An unsupported device name or a scanner that refuses its set-up
// shows the box and releases what was opened: false, so no scan starts.
// A missing or bad camera configuration file throws (JsonParser's error,
// ptree's bad path or bad data).
bool InitScanDevice();

// Logs "Finalize device", waits 100 ms and releases the scan device's
// objects, images and texture. With nothing open it only logs and waits.
void FinalizeDevice();

// Ends the scanner thread's use of the scan device: clears isScanning and
// isCameraReady, waits 500 ms and then, while the thread runs its cycles,
// until it has completed two more (the second finishes a pending scan).
void StopScannerUse();

// The stop sequence, then FinalizeDevice.
void StopScanning();

// Closes the scan device and reopens it at resolution ("1280x720",
// "640x480"), re-reading that folder's scan3d_config.txt; starts the scanner
// thread after the first successful open. Clears the stop and retry hover
// flags.
void SwitchResolution(const std::string& resolution);

// As SwitchResolution for an object size ("small", "medium", "large"),
// without re-reading scan3d_config.txt.
void SwitchSizeMode(const std::string& sizeMode);

// Opens the scan device unless it is open, and starts the scanner thread
// after the first successful open.
void StartScannerThread();

// A texture for the camera preview: clamped to the edges, linear filtering.
void CreateTexture(GLuint* texture);
// Uploads width x height RGB bytes into *texture.
void UploadTexture(const void* rgb, GLuint* texture, int width, int height);
