// The Smooth popup's slider: a bar centred on window x 400 and a knob whose
// distance from the bar's left end is the smoothing strength.
#pragma once

#include <GL/gl.h>

// Main thread only (built at start-up, moved by the slider's drag).
struct SmoothSlider {
  int left = 0;   // window x of the bar's left end
  int right = 0;  // window x of the bar's right end
  GLuint barTexture = 0;
  GLuint knobTexture = 0;
  int knobX = 0;  // window x of the knob; saved as Editor.SmoothTimes
  int knobY = 0;  // set by the drag
  int trackLength = 0;
  int knobOffset = 0;  // knobX - left: the smoothing strength
};

constexpr int kSmoothSliderCentreX = 400;  // window x of the bar's centre

// Places the bar of barWidth pixels (left := trunc(400 - w/2), right :=
// trunc(w/2 + 400)) and the knob at smoothTimes (0: at left). A smoothTimes
// outside [left, right] (a hand-edited setting) is clamped to the nearer end
// with one log line, so it cannot ask for thousands of passes per stroke.
void PlaceSmoothSlider(SmoothSlider& slider, int barWidth, int smoothTimes);
