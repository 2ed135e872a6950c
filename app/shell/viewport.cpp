// The viewport of the 3D view and its light.
#include <GL/gl.h>

#include <algorithm>

#include "shell_services.h"

LightParameters lightParameters;
float lightVector[3] = {0, 0, 1};

void InitLightParameters(LightParameters* light) {
  *light = LightParameters{
      {0.01f, 0.01f, 0.01f, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 1000, 0}, {0, 0, -1}, 0, 180, 1, 0, 0};
}

void ResizeViewport(int width, int height) {
  // A width or height of 0 (a minimised window) becomes 1, so the viewport is never empty.
  glViewport(0, 0, width == 0 ? 1 : width, height == 0 ? 1 : height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Only the three direction components are copied; position's fourth keeps InitLightParameters'
  // 0, so {0,0,1000,0} becomes {0,0,1,0}.
  std::copy(lightVector, lightVector + 3, lightParameters.position);
}
