#pragma once

#include <GL/gl.h>

#include <opencv2/core.hpp>
#include <string>

// Operations of the workspace (scan device, scanner thread, mesh display,
// tools, history, mesh files) that the shell calls. Links run from the
// workspace to the shell and never back, so the workspace fills this table
// at start (InstallWorkspaceOperations, called by main) and tests may fill
// it with recorders. Cells both sides share live in the shell.
#include "shell/drawing_2d.h"
#include "shell/input_state.h"

class TriangleMesh;

struct WorkspaceOperations {
  // Releases what the display holds for a mesh slot (its render buffer);
  // DeleteAllMeshes calls it for every slot it empties.
  void (*releaseSlotDisplay)(int slot) = nullptr;

  // Scan device and scanner thread, for the page buttons.
  // Scans the recorded frames; moves to the edit page when it succeeds.
  void (*runOfflineScan)() = nullptr;
  // Opens the scan device and starts the scanner thread (the Scan button).
  void (*startScannerThread)() = nullptr;
  // Reopens the device for an object size ("medium", "large").
  void (*switchSizeMode)(const std::string& sizeMode) = nullptr;
  // Reopens the device at a resolution ("1280x720", "640x480").
  void (*switchResolution)(const std::string& resolution) = nullptr;
  // The stop sequence: ends the scan and closes the device.
  void (*stopScanning)() = nullptr;

  // Window procedure: edit commands, tools, history, comparison, close.
  // Runs an edit command on slot 0 (the codes of command_ids.h: import, export, undo, tools, delete, fill).
  void (*executeEditCommand)(int command) = nullptr;
  // One step forward in slot 0's history (Ctrl+Y and the next-step button); nothing past the newest step.
  void (*redoEditStep)() = nullptr;
  // Writes a history snapshot of mesh before the smoothing brush changes it.
  void (*recordMeshHistory)(TriangleMesh* mesh) = nullptr;
  // Leaves the current edit tool (editMode 0, no tool button, slot 0 unselected).
  void (*exitEditTool)() = nullptr;
  // Brush: sets the selection of the triangles around window point (x, y) to value; true on a hit.
  bool (*brushSelect)(int x, int y, double radius, int* node, int* triangle, bool throughAll,
                      unsigned char value) = nullptr;
  // Selects (value 1, through all) the triangles inside the window rectangle p1, p2.
  void (*selectTrianglesInRect)(PixelPoint p1, PixelPoint p2) = nullptr;
  // Pans the view by a mouse drag of (dx, dy) window pixels.
  void (*panView)(float dx, float dy) = nullptr;
  // The selection bytes of slot's render buffer (one per triangle) and their count; null when empty.
  unsigned char* (*slotSelection)(int slot, int* triangleCount) = nullptr;
  // Rebuilds slot's render buffer from pObj[slot] (after its vertices moved, or in the mesh hand-off);
  // false, with the buffer empty and the reason for a box in *why (when given), when the mesh cannot be
  // drawn.
  bool (*rebuildSlotDisplay)(int slot, std::string* why) = nullptr;
  // Runs the comparison menu's command id (32771 .. 32790).
  void (*runComparisonCommand)(unsigned id) = nullptr;
  // Picks an anchor point of the comparison at window point (x, y).
  void (*pickComparisonAnchor)(int x, int y) = nullptr;
  // Whether a scan device is open (isCameraReady).
  bool (*cameraReady)() = nullptr;
  // Asks the scanner thread to stop touching the scan device (window close).
  void (*requestScannerStop)() = nullptr;
  // True once the scanner thread acknowledged that request, has ended or never started.
  bool (*scannerStopped)() = nullptr;

  // Frame compositor: the 3D view, its overlays and the camera preview.
  // Sets up the view of every filled slot afresh (the mesh hand-off).
  void (*resetAllMeshViews)() = nullptr;
  // Builds the display of mesh, about to come into slot, apart from the slot's own and puts it in its
  // place; false, the slot's display as it was and the reason for a box in *why, when mesh cannot be drawn.
  bool (*buildSlotDisplay)(int slot, TriangleMesh* mesh, std::string* why) = nullptr;
  // Draws the slots' render buffers 0 .. count - 1 that visible marks, under glOrtho(box), colour channel.
  void (*renderMeshes)(const OrthoBox& box, int channel, int count, const bool* visible) = nullptr;
  // Draws the axis gizmo turned by rotation (row-major 3x3) under glOrtho(box).
  void (*drawAxisGizmo)(const double rotation[9], const OrthoBox& box) = nullptr;
  // A cross of halfSize about (x, y), window pixels with the origin bottom left.
  void (*drawCrossMarker)(float x, float y, int halfSize, unsigned char r, unsigned char g,
                          unsigned char b) = nullptr;
  // The outline of the rectangle (x1, y1) - (x2, y2), origin bottom left.
  void (*drawSelectionRect)(float x1, float y1, float x2, float y2, unsigned char r, unsigned char g,
                            unsigned char b) = nullptr;
  // The measure tool's line (x1, y1) - (x2, y2), origin bottom left.
  void (*drawMeasureLine)(float x1, float y1, float x2, float y2, unsigned char r, unsigned char g,
                          unsigned char b) = nullptr;
  // The measure tool's length label of the line (x1, y1) - (x2, y2), origin top left, at zoom.
  void (*drawMeasureLabel)(float x1, float y1, float x2, float y2, double zoom) = nullptr;
  // A new picture of in turned by angle degrees, sized to hold all of it.
  cv::Mat (*rotateImageFit)(cv::Mat in, double angle) = nullptr;
  // Turns a rows x cols RGB picture in place (mode 2: -90 degrees, scaled to fit).
  void (*rotateImageInPlace)(unsigned char* rgb, int rows, int cols, int mode) = nullptr;
  // Uploads width x height RGB bytes into *texture (the camera preview).
  void (*uploadTexture)(const void* rgb, GLuint* texture, int width, int height) = nullptr;
};

extern WorkspaceOperations workspaceOperations;
