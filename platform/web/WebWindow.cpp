// The window services in the browser: the page's canvas is the window, with a WebGL 2 context
// that keeps its picture from frame to frame (the page scales the 640x480 picture to fit, with
// black bars); the page's key and resize events become the window procedure's messages; the swap
// gives the browser its turn until the next animation frame and then runs the thread whose sleep
// is over.
#include "platform/PlatformWindow.h"

#include "platform/web/WebGl.h"
#include "platform/web/WebShell.h"

#include "platform/gl/GlHeaders.h"
#include <emscripten/emscripten.h>
#include <emscripten/html5_webgl.h>

#include <cstdio>

struct PlatformWindow {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context; // 0 before PlatformCreateContext
    int32_t width;                           // of the picture, pixels
    int32_t height;
    bool exists;
};

namespace {

struct WebWindows {
    PlatformWindowProc procedure;
    PlatformWindow window;
    bool quitPosted;
};

WebWindows windows = {};

EM_JS(void, webHideCursor, (), { qelvPage.hideCursor(); });
EM_JS(int, webMessageCount, (), { return qelvPage.messages.length; });
// The oldest message, message * 65536 + wParam (a key code); the page sends keys and resizes.
EM_JS(int, webTakeMessage, (), { return qelvPage.messages.shift(); });
EM_JS(void, webMessageBox, (const char* text, const char* caption),
      { qelvPage.messageBox(UTF8ToString(text), UTF8ToString(caption)); });
EM_JS(void, webLeaveFullScreen, (), { qelvPage.leaveFullScreen(); });
EM_ASYNC_JS(void, webWaitForFrame, (), {
    qelvPage.frameShown();
    await new Promise(function(resolve) { requestAnimationFrame(resolve); });
});

int64_t deliver(PlatformMessage message, int64_t wParam, int64_t lParam) {
    if (windows.procedure == nullptr || !windows.window.exists) {
        return 0;
    }
    return windows.procedure(&windows.window, message, wParam, lParam);
}

} // namespace

void PlatformHideCursor() {
    webHideCursor();
}

bool PlatformRegisterClass(const char*, PlatformWindowProc procedure) {
    windows.procedure = procedure;
    return procedure != nullptr;
}

PlatformWindow* PlatformCreateWindow(const char*, const char*, int32_t width, int32_t height, bool) {
    if (windows.procedure == nullptr || windows.window.exists) {
        return nullptr;
    }
    windows.window        = {};
    windows.window.width  = width;
    windows.window.height = height;
    windows.window.exists = true;
    emscripten_set_canvas_element_size("#canvas", width, height);
    deliver(PlatformCreate, 0, 0);
    return &windows.window;
}

bool PlatformSetupPixelFormat(PlatformWindow*, int32_t colourBits, int32_t) {
    // WebGL gives 8 bits a channel and the deepest depth buffer it has (24 bits where the
    // browser says).
    return colourBits <= 24;
}

bool PlatformCreateContext(PlatformWindow* window) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha                 = EM_FALSE;
    attributes.depth                 = EM_TRUE;
    attributes.stencil               = EM_FALSE;
    attributes.antialias             = EM_FALSE;
    attributes.preserveDrawingBuffer = EM_TRUE; // what a frame leaves stays for the next one
    attributes.majorVersion          = 2;
    attributes.minorVersion          = 0;
    window->context                  = emscripten_webgl_create_context("#canvas", &attributes);
    if (window->context <= 0 ||
        emscripten_webgl_make_context_current(window->context) != EMSCRIPTEN_RESULT_SUCCESS) {
        window->context = 0;
        return false;
    }
    if (!webGlStart()) {
        emscripten_webgl_destroy_context(window->context);
        window->context = 0;
        return false;
    }
    glViewport(0, 0, window->width, window->height);
    return true;
}

void PlatformDeleteContext(PlatformWindow* window) {
    if (window->context > 0) {
        emscripten_webgl_destroy_context(window->context);
        window->context = 0;
    }
}

void PlatformClientSize(PlatformWindow* window, int32_t* width, int32_t* height) {
    *width  = window->width;
    *height = window->height;
}

void PlatformShowWindow(PlatformWindow*) {}

void PlatformSetTitle(PlatformWindow*, const char*) {} // the page keeps its own title

bool PlatformSetDisplayMode(PlatformWindow* window, int32_t width, int32_t height, int32_t) {
    // The page shows the picture as large as the browser window allows, full screen at the viewer's
    // request (a double click or F): the picture itself stays width x height.
    return width == window->width && height == window->height;
}

void PlatformRestoreDisplayMode() {
    webLeaveFullScreen();
}

void PlatformMessageBox(PlatformWindow*, const char* text, const char* caption) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    webMessageBox(text, caption);
}

void PlatformDestroyWindow(PlatformWindow* window) {
    if (window == nullptr || !window->exists) {
        return;
    }
    deliver(PlatformDestroy, 0, 0);
    window->exists = false;
}

bool PlatformMessageWaiting() {
    return windows.quitPosted || webMessageCount() > 0;
}

bool PlatformDispatchMessage() {
    if (webMessageCount() == 0) {
        if (windows.quitPosted) {
            windows.quitPosted = false;
            return false;
        }
        return true;
    }
    const int packed              = webTakeMessage();
    const PlatformMessage message = static_cast<PlatformMessage>(packed / 65536);
    const int64_t wParam          = packed % 65536;
    if (message == PlatformSize) {
        deliver(PlatformSize, windows.window.width, windows.window.height);
    } else {
        deliver(message, wParam, 0);
    }
    return true;
}

void PlatformPostQuit() {
    windows.quitPosted = true;
}

void PlatformSwapBuffers(PlatformWindow*) {
    webWaitForFrame(); // the browser shows the picture and runs its events meanwhile
    webRunDueThreads();
}
