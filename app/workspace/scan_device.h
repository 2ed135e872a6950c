#pragma once

// The scan device: opening the camera, the reconstruction and the depth
// filter for the chosen object size and resolution, and closing them again
// once the scanner thread has let go. Main thread only.
#include <GL/gl.h>

#include <cstdint>
#include <string>

#include "camhub.h"
#include "tarvel3d.h"

// 64-bit FNV-1a over the bytes of text up to its terminating zero, each byte
// sign-extended before the exclusive-or (so bytes above 0x7F hash as their
// negative char values do).
uint64_t HashString(const char* text);

// The reconstruction preset's device type of a camera device name: "QS10"
// 5, "QD200" 1, "QD250" 2, "QD280" 3, "D415" 4; 0 for an empty or unknown
// name.
int DeviceTypeOfName(const std::string& name);

// camera.InitCamera(configPath). An exception the plug-in throws (its
// reading of the configuration) comes out as std::runtime_error with the
// same reason: the plug-in's own exception would outlive the plug-in, which
// goes with the camera.
bool InitCameraKeepingTheReason(ulvo::Camera& camera, const std::string& configPath);

// The camera box's text: the known advice, then reason (the camera's own
// words on why it could not be opened) when there is one.
std::string CameraInitFailureText(const std::string& reason);

// The camera configuration file of sizeModeName in ScanConfigMap; a size
// for which scan3d_config.txt names no file throws std::runtime_error naming
// that scan3d_config.txt and the size.
std::string CameraConfigPath();

// Opens the scan device for sizeModeName and resolutionName: camera, scanner
// (its preset chosen by the object size; at 1280 columns the volume pitch
// becomes sqrt(0.5) mm), depth filter, zero-filled images and the preview
// texture. A camera that cannot be initialised shows its box with the
// camera's reason and ends the process with status 1. An unsupported device
// name or a scanner that refuses its set-up shows the box and releases what
// was opened: false, so no scan starts. A size without a camera
// configuration file, a file that cannot be read or a key of it that is
// missing or not a whole number throws (JsonParser's error, or
// std::runtime_error naming the file and the key).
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
// flags. A device that cannot be opened is told in a box (naming the file or
// key when its configuration is at fault), the index page follows with the
// arrow cursor, and the resolution that worked before stays chosen.
void SwitchResolution(const std::string& resolution);

// As SwitchResolution for an object size ("small", "medium", "large"),
// without re-reading scan3d_config.txt.
void SwitchSizeMode(const std::string& sizeMode);

// Opens the scan device unless it is open, and starts the scanner thread
// after the first successful open; a failure as in SwitchResolution.
void StartScannerThread();

// A texture for the camera preview: clamped to the edges, linear filtering.
void CreateTexture(GLuint* texture);
// Uploads width x height RGB bytes into *texture.
void UploadTexture(const void* rgb, GLuint* texture, int width, int height);
