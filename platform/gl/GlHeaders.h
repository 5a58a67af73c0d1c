// The GL and GLU headers, for every file that makes GL calls: on Windows the system's GL headers
// need windows.h before them, elsewhere they stand alone.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif
#include <GL/gl.h>
#include <GL/glu.h>
