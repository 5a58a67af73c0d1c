// The headless GL context: a Mesa EGL display on the surfaceless platform, one compatibility
// context with no surface, and the picture framebuffer as its only drawing target.
#include "platform/headless/HeadlessContext.h"

#include "platform/gl/PictureFramebuffer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

namespace {

// The one state all functions here share. The EGL_NO_ values mark what does not exist yet, and the
// functions test them to decide what to make, reuse or destroy.
struct Headless {
    EGLDisplay display;
    EGLContext context;
    EGLContext second; // one more sharing the first's objects, or none
    int32_t width;     // of the picture to make, pixels
    int32_t height;    // pixels
    int32_t samples;   // a pixel
};

Headless headless = {EGL_NO_DISPLAY, EGL_NO_CONTEXT, EGL_NO_CONTEXT, HeadlessWidth, HeadlessHeight, 1};

const EGLint ContextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                    EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};

// Returns a display that is already initialized, or EGL_NO_DISPLAY when the entry point, the
// display or its initialization fails, so the caller has a single value to test.
EGLDisplay openDisplay() {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = EGL_NO_DISPLAY;
    if (getPlatformDisplay != nullptr) {
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    if (display == EGL_NO_DISPLAY) {
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0, minor = 0;
    if (eglInitialize(display, &major, &minor) != EGL_TRUE) {
        return EGL_NO_DISPLAY;
    }
    return display;
}

} // namespace

// Only stores the values; they take effect when headlessOpen next makes a picture. One that
// already exists keeps its size, since pictureCreate then merely rebinds it. headlessClose leaves
// them in place for a later open.
void headlessSetPicture(int32_t width, int32_t height, int32_t samples) {
    headless.width   = width;
    headless.height  = height;
    headless.samples = samples;
}

bool headlessOpen() {
    if (headless.context != EGL_NO_CONTEXT) {
        eglMakeCurrent(headless.display, EGL_NO_SURFACE, EGL_NO_SURFACE, headless.context);
        return pictureCreate(headlessLookUp, headless.width, headless.height, 32, headless.samples);
    }
    headless.display = openDisplay();
    // The API must be bound before eglCreateContext, since EGL otherwise creates OpenGL ES
    // contexts. The binding belongs to the calling thread.
    if (headless.display == EGL_NO_DISPLAY || eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        return false;
    }
    // No config is named because the context is never given a surface; drawing goes to the
    // picture's framebuffer.
    headless.context =
        eglCreateContext(headless.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, ContextAttributes);
    if (headless.context == EGL_NO_CONTEXT ||
        eglMakeCurrent(headless.display, EGL_NO_SURFACE, EGL_NO_SURFACE, headless.context) != EGL_TRUE) {
        return false;
    }
    return pictureCreate(headlessLookUp, headless.width, headless.height, 32, headless.samples);
}

bool headlessFreshSecondContext() {
    if (headless.context == EGL_NO_CONTEXT) {
        return false;
    }
    if (headless.second != EGL_NO_CONTEXT) {
        // Switches away from the second context first, because EGL puts off destroying a context
        // while it is current.
        eglMakeCurrent(headless.display, EGL_NO_SURFACE, EGL_NO_SURFACE, headless.context);
        eglDestroyContext(headless.display, headless.second);
    }
    // Passing the first context makes the two share objects such as textures and buffers; GL does
    // not share framebuffer objects this way. If creation fails, second holds EGL_NO_CONTEXT and
    // the current context stays as it was.
    headless.second =
        eglCreateContext(headless.display, EGL_NO_CONFIG_KHR, headless.context, ContextAttributes);
    return headless.second != EGL_NO_CONTEXT &&
           eglMakeCurrent(headless.display, EGL_NO_SURFACE, EGL_NO_SURFACE, headless.second) == EGL_TRUE;
}

void headlessUseContext(bool second) {
    eglMakeCurrent(headless.display, EGL_NO_SURFACE, EGL_NO_SURFACE,
                   second && headless.second != EGL_NO_CONTEXT ? headless.second : headless.context);
}

// Undoes headlessOpen in reverse: release, destroy the contexts, then terminate the display. The
// handles are reset, so a second call returns at once and a later headlessOpen starts afresh.
void headlessClose() {
    if (headless.display == EGL_NO_DISPLAY) {
        return;
    }
    eglMakeCurrent(headless.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (headless.second != EGL_NO_CONTEXT) {
        eglDestroyContext(headless.display, headless.second);
        headless.second = EGL_NO_CONTEXT;
    }
    if (headless.context != EGL_NO_CONTEXT) {
        eglDestroyContext(headless.display, headless.context);
    }
    eglTerminate(headless.display);
    // Without this the next headlessOpen would have pictureCreate rebind a picture that went with
    // its context.
    pictureForget();
    headless.display = EGL_NO_DISPLAY;
    headless.context = EGL_NO_CONTEXT;
}

// The cast gives the result the type GlProcLoader returns, so this function can be passed straight
// to pictureCreate.
void* headlessLookUp(const char* name) {
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}
