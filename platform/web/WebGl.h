// The show's GL 1.1 subset drawn with WebGL 2: the scenes call the GL entry points they always call
// (immediate mode, vertex arrays, display lists, the matrix stacks, polygon modes, one texture);
// platform/web/WebGl*.cpp define them over a small shader program. What the web backend asks of it.
#pragma once

#include <cstdint>

// Compiles the program and makes its buffers, with the WebGL 2 context current, and sets the
// state a new GL context starts with. False when the program does not build.
bool webGlStart();
// While set, clears, primitives and lists change the GL state as ever but write no pixels: the
// stepped show runs its scenes through frames nobody looks at without drawing them.
void webGlSkipDrawing(bool skip);
// Clears the picture to black, as a new context starts, leaving the clear colour as it was.
void webGlClearPicture();
