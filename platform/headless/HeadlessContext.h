// A GL context with no window: EGL surfaceless on Mesa, drawing into the same persistent picture
// framebuffer the show uses on screen (640x480 unless set otherwise, optionally multisampled). For
// the capture tool and the tests.
//
// Use: headlessOpen(), draw with GL, then read the picture (its size, samples and pixels through
// platform/gl/PictureFramebuffer.h) or write it with headlessWritePng
// (platform/headless/HeadlessPng.h).
#pragma once

#include "platform/gl/PictureFramebuffer.h"
#include "platform/headless/HeadlessPng.h"

#include <cstdint>

inline constexpr int32_t HeadlessWidth  = 640; // pixels of the picture unless set otherwise
inline constexpr int32_t HeadlessHeight = 480; // pixels

// Sets the picture the first headlessOpen makes: width x height pixels with samples a pixel (1: a
// plain picture; more: multisampled where the driver offers it). Without it, 640x480 and plain.
void headlessSetPicture(int32_t width, int32_t height, int32_t samples);
// Makes a compatibility-profile context (GL 1.1 calls and framebuffer objects) current on this
// thread, with the colour+depth picture bound and the viewport its size. False when no context
// can be had. Calling it again is harmless (it makes the context current again).
bool headlessOpen();
void headlessClose();
// A second context sharing the first one's objects, made anew (the one before given up) and current:
// a new one's driver buffers stand as a new program's. False when none can be had.
bool headlessFreshSecondContext();
// Makes the first context (or the second, when second is set and there is one) current.
void headlessUseContext(bool second);
// A GL entry point of the headless contexts by name (for pictureCreate and the like).
void* headlessLookUp(const char* name);
