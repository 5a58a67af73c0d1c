// The program's entry and outer shell: start-up in its fixed order, the window procedure, the
// message and frame loop, and the destroy sequence that ends the show.
#pragma once

#include "platform/PlatformWindow.h"

#include <cstdint>

// Full screen (borderless, over the desktop's own mode, the picture scaled to fit) unless the
// program was built as the windowed development variant.
#if defined(QELV_WINDOWED)
inline constexpr int32_t FullScreen = 0;
#else
inline constexpr int32_t FullScreen = 1;
#endif

inline constexpr const char* ShowVideoErrorText    = "Couldn't init video. Need 640x480x32bpp";
inline constexpr const char* ShowVideoErrorCaption = "Error";

// Start-up, then the loop that handles every waiting message before drawing each frame. Returns
// the exit status (0).
int32_t ShowMain();
// The window procedure of class "qelv": create, size, close, Escape and destroy.
int64_t ShowWindowProc(PlatformWindow* window, PlatformMessage message, int64_t wParam, int64_t lParam);
// Shows the picture full screen at width x height x bits; true when it did.
bool SetDisplayMode(int32_t width, int32_t height, int32_t bits);
// Puts the display back as the desktop had it.
void RestoreDisplayMode();
// Chooses the pixel format nearest to colourBits and depthBits; true when one was set.
bool SetupPixelFormat(PlatformWindow* window, int32_t colourBits, int32_t depthBits);
// Shows "Couldn't init video. Need 640x480x32bpp" and asks the loop to quit.
void ReportVideoError(PlatformWindow* window);
