/*
 * Sets the smooth slider's bar ends, knob position and derived lengths from the bar width and the
 * saved smoothing count.
 */
#include "smooth_slider.h"

#include <algorithm>
#include <iostream>

SmoothSlider smoothSlider;

void PlaceSmoothSlider(SmoothSlider& slider, int barWidth, int smoothTimes) {
  slider.left = static_cast<int>(kSmoothSliderCentreX - 0.5 * barWidth);
  slider.right = static_cast<int>(0.5 * barWidth + kSmoothSliderCentreX);
  slider.knobX = smoothTimes != 0 ? smoothTimes : slider.left;
  if (slider.knobX < slider.left || slider.knobX > slider.right) {
    const int clamped = std::clamp(slider.knobX, slider.left, slider.right);
    std::cout << "Editor.SmoothTimes " << slider.knobX << " lies outside the slider (" << slider.left << ".."
              << slider.right << "); the knob starts at " << clamped << std::endl;
    slider.knobX = clamped;
  }
  // Example: barWidth 200 gives left 300, right 500 and trackLength 200; smoothTimes 350 then
  // gives knobOffset 50.
  slider.trackLength = slider.right - slider.left;
  slider.knobOffset = slider.knobX - slider.left;
}
