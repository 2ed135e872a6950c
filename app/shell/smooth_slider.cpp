#include "smooth_slider.h"

SmoothSlider smoothSlider;
