// The Windows backend as the test build links it: its window, sound and exit operations that the
// run record watches are compiled under the names below (each backend file there reads this
// header first, with QELV_RECORDED_BACKEND set), and the run recorder defines the platform
// operations in their place: each records what it sees and hands over to the backend's own.
#pragma once

#include "platform/PlatformExit.h"
#include "platform/PlatformSound.h"
#include "platform/PlatformWindow.h"

bool backendRegisterClass(const char* className, PlatformWindowProc procedure);
void backendShowWindow(PlatformWindow* window);
bool backendSetupPixelFormat(PlatformWindow* window, int32_t colourBits, int32_t depthBits);
bool backendCreateContext(PlatformWindow* window);
bool backendSetDisplayMode(PlatformWindow* window, int32_t width, int32_t height, int32_t bits);
void backendRestoreDisplayMode();
void backendMessageBox(PlatformWindow* window, const char* text, const char* caption);
bool backendDispatchMessage();
void backendSwapBuffers(PlatformWindow* window);
[[noreturn]] void backendExit(int32_t status);
bool backendSoundOpen(PlatformWindow* window);
bool backendSoundCreateBuffer(uint32_t bufferBytes);
PlatformSoundResult backendSoundPlay();

#if defined(QELV_RECORDED_BACKEND)
#define PlatformRegisterClass backendRegisterClass
#define PlatformShowWindow backendShowWindow
#define PlatformSetupPixelFormat backendSetupPixelFormat
#define PlatformCreateContext backendCreateContext
#define PlatformSetDisplayMode backendSetDisplayMode
#define PlatformRestoreDisplayMode backendRestoreDisplayMode
#define PlatformMessageBox backendMessageBox
#define PlatformDispatchMessage backendDispatchMessage
#define PlatformSwapBuffers backendSwapBuffers
#define PlatformExit backendExit
#define PlatformSoundOpen backendSoundOpen
#define PlatformSoundCreateBuffer backendSoundCreateBuffer
#define PlatformSoundPlay backendSoundPlay
#endif
