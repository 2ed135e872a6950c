// One frame of the window. Until the pages exist, the frame is the clear
// colour.
#include <GL/gl.h>

#include "main_loop.h"

void RenderFrame() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }
