// What the workbench's window asks of the SDL window beyond the show's own interface: a picture that
// keeps its size whatever the window's, something drawn over the shown picture at every swap (with
// a GL context of its own, so that the show's GL state is never touched), a second GL context
// sharing the show's objects for an exact replay, and the GL entry points.
#pragma once

#include <cstdint>

// Before the window is made: the picture keeps the size it is made with (the window's, or the one
// QELV_PICTURE asks for), shown scaled to fit however the window is sized.
void sdlKeepPictureSize();
// After the picture is copied to the window at each swap, draw(windowWidth, windowHeight) draws over
// it into the window's back buffer with the overlay's own GL context current; null for none.
void sdlSetOverlay(void (*draw)(int32_t windowWidth, int32_t windowHeight));
// A second context for the window, sharing the show's objects, made anew (the one before given up)
// and current; false when none can be had.
bool sdlFreshSecondContext();
// Makes the show's context (or the second, when second is set and there is one) current.
void sdlUseContext(bool second);
// Whether Shift was held with the key whose PlatformKeyDown is being delivered (the key codes are the
// unshifted keys').
bool sdlKeyShifted();
// Looks up a GL entry point.
void* sdlGlLookUp(const char* name);
