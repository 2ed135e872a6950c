#pragma once

#include <GL/gl.h>

// The Smooth popup's slider. Its geometry is set when the GUI images load;
// the knob follows drags on the edit page. Main thread only.
struct SmoothSlider {
  int left = 0, right = 0;  // window x of the bar's ends
  GLuint barTexture = 0, knobTexture = 0;
  int knobX = 0, knobY = 0;  // window position of the knob
  int trackLength = 0;
  int knobOffset = 0;  // the smoothing strength: knobX - left
};

// The one slider; saved as Editor.SmoothTimes from knobX.
extern SmoothSlider smoothSlider;

constexpr int kSmoothSliderCentreX = 400;  // window x of the bar's centre

// Places the bar of barWidth pixels (left := trunc(400 - w/2), right :=
// trunc(w/2 + 400)) and the knob at smoothTimes (0: at left). A smoothTimes
// outside [left, right] (a hand-edited setting) is clamped to the nearer end
// with one log line, so it cannot ask for thousands of passes per stroke.
void PlaceSmoothSlider(SmoothSlider& slider, int barWidth, int smoothTimes);
