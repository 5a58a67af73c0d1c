// The window services with no window: the "window" is the headless context's picture, messages are
// a small queue that only the program itself fills, the swap only flushes. Lets the show's own
// start-up and dispatch run offline and in tests.
#include "platform/PlatformWindow.h"

#include "platform/headless/HeadlessContext.h"

#include "platform/gl/GlHeaders.h"

#include <cstdio>

// Stands in for a window system with one static window and a single pending-quit flag. A procedure
// must be registered before the window is created; it is then called directly, inside
// PlatformCreateWindow and PlatformDestroyWindow, and never from PlatformDispatchMessage. Context
// and size requests pass through to the headless context and its picture.
struct PlatformWindow {
    bool exists;
};

namespace {

struct HeadlessMessages {
    PlatformWindowProc procedure;
    PlatformWindow window;
    bool quitPosted;
};

HeadlessMessages messages = {};

} // namespace

void PlatformHideCursor() {}

bool PlatformRegisterClass(const char*, PlatformWindowProc procedure) {
    messages.procedure = procedure;
    return procedure != nullptr;
}

PlatformWindow* PlatformCreateWindow(const char*, const char*, int32_t, int32_t, bool) {
    if (messages.procedure == nullptr) {
        return nullptr;
    }
    messages.window.exists = true;
    // Runs before the caller has the pointer, so the procedure must use the window it is handed.
    messages.procedure(&messages.window, PlatformCreate, 0, 0);
    return &messages.window;
}

bool PlatformSetupPixelFormat(PlatformWindow*, int32_t, int32_t) {
    return true;
}

bool PlatformCreateContext(PlatformWindow*) {
    return headlessOpen();
}

void PlatformDeleteContext(PlatformWindow*) {
    headlessClose();
}

void PlatformClientSize(PlatformWindow*, int32_t* width, int32_t* height) {
    *width  = pictureWidth();
    *height = pictureHeight();
}

void PlatformShowWindow(PlatformWindow*) {}

void PlatformSetTitle(PlatformWindow*, const char*) {}

bool PlatformSetDisplayMode(PlatformWindow*, int32_t width, int32_t height, int32_t) {
    // Compared with the default 640x480, not with the size set through headlessSetPicture.
    return width == HeadlessWidth && height == HeadlessHeight;
}

void PlatformRestoreDisplayMode() {}

void PlatformMessageBox(PlatformWindow*, const char* text, const char* caption) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

void PlatformDestroyWindow(PlatformWindow* window) {
    if (window == nullptr || !window->exists) {
        return;
    }
    // Cleared before the procedure runs, so that a handler calling PlatformDestroyWindow again
    // returns at the test above and does not recurse.
    window->exists = false;
    if (messages.procedure != nullptr) {
        messages.procedure(window, PlatformDestroy, 0, 0);
    }
}

bool PlatformMessageWaiting() {
    return messages.quitPosted;
}

bool PlatformDispatchMessage() {
    // Taking the quit clears it, so false comes back once for a posted quit; two posts before a
    // dispatch count as one. With nothing posted the call returns true at once and does not wait.
    if (messages.quitPosted) {
        messages.quitPosted = false;
        return false;
    }
    return true;
}

void PlatformPostQuit() {
    messages.quitPosted = true;
}

void PlatformSwapBuffers(PlatformWindow*) {
    glFlush();
}
