// A GL context with no window: EGL surfaceless on Mesa, drawing into the same persistent 640x480
// picture framebuffer the show uses on screen. For the capture tool and the tests.
//
// Use: headlessOpen(), draw with GL, then headlessReadPixels or headlessWritePng.
#pragma once

#include <cstdint>

inline constexpr int32_t HeadlessWidth  = 640; // pixels
inline constexpr int32_t HeadlessHeight = 480; // pixels

// Makes a compatibility-profile context (GL 1.1 calls and framebuffer objects) current on this
// thread, with the 640x480 colour+depth picture bound and the viewport 640x480. False when no
// context can be had. Calling it again is harmless (it makes the context current again).
bool headlessOpen();
// Copies 640 * 480 * 4 bytes of the picture, RGBA, top row first.
void headlessReadPixels(uint8_t* rgba);
// Writes the picture as an RGB PNG file; false when the file cannot be written.
bool headlessWritePng(const char* path);
// Releases the context.
void headlessClose();
