#pragma once

// Fixed rotations of the 3D view, nine doubles each, row-major, applied to
// column vectors (the form of CameraRotate).

// The view the program starts with, before its first trackball step.
extern const double kStartViewRotation[9];
// The view of Editor.ViewMode 1 and of every mode other than 0.
extern const double kTiltedViewRotation[9];

// Default view for Editor.ViewMode: mode 0 the front preset at the origin,
// mode 1 the tilted view moved to (277.99, 0.58), any other mode the tilted
// view at the origin. cameraTrans.z is always 0, the light looks along +z.
void SetDefaultViewPose(int viewMode, float cameraTrans[3], float lightVector[3], double cameraRotate[9]);

// The six presets of the View popup; each writes its matrix into m.
void SetViewFront(double m[9]);
void SetViewTop(double m[9]);
void SetViewBottom(double m[9]);
void SetViewBack(double m[9]);
void SetViewRight(double m[9]);
void SetViewLeft(double m[9]);
