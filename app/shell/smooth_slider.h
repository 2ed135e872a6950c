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
