// The test build's record of what the Windows backend did: a log of its start-up and sound set-up
// and of the frames drawn (song position, show seconds), and a few frames' pixels, written into the
// current directory. Built in only with QELV_WIN32_TEST_HOOK; otherwise every call is empty.
#pragma once

#include <cstdint>

#if defined(QELV_WIN32_TEST_HOOK)
// Appends one line (and a value, in hexadecimal) to qelv-test.log.
void win32TestLog(const char* line);
void win32TestLog(const char* line, uint32_t value);
// Logs the colour and depth bits of pixel format number format of the device context dc.
void win32TestPixelFormat(void* dc, int format);
// Called when the window is shown (the song is loaded by then): logs whether it loaded.
void win32TestShown();
// Called when the window is being destroyed: writes the last frame drawn (qelv-frame-last.ppm)
// and logs its size and the GL viewport.
void win32TestDestroyed();
// Called after each frame is drawn, before it is shown: logs the frame now and then and writes the
// picture (width x height) of chosen frames as binary PPM files.
void win32TestFrame(int32_t width, int32_t height);
#else
inline void win32TestLog(const char*) {}
inline void win32TestLog(const char*, uint32_t) {}
inline void win32TestPixelFormat(void*, int) {}
inline void win32TestShown() {}
inline void win32TestDestroyed() {}
inline void win32TestFrame(int32_t, int32_t) {}
#endif
