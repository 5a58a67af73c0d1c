// The headless GL context: a Mesa EGL display on the surfaceless platform, one compatibility
// context with no surface, and the picture framebuffer as its only drawing target.
#include "platform/headless/HeadlessContext.h"

#include "platform/gl/PictureFramebuffer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <png.h>

#include <cstdio>
#include <vector>

namespace {

struct Headless {
    EGLDisplay display;
    EGLContext context;
    int32_t width;               // of the picture to make, pixels
    int32_t height;              // pixels
    int32_t samples;             // a pixel
    std::vector<uint8_t> pixels; // RGBA, the picture being written to a file
};

Headless headless = {EGL_NO_DISPLAY, EGL_NO_CONTEXT, HeadlessWidth, HeadlessHeight, 1, {}};

void* eglLookUp(const char* name) {
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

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

void headlessSetPicture(int32_t width, int32_t height, int32_t samples) {
    headless.width   = width;
    headless.height  = height;
    headless.samples = samples;
}

bool headlessOpen() {
    if (headless.context != EGL_NO_CONTEXT) {
        eglMakeCurrent(headless.display, EGL_NO_SURFACE, EGL_NO_SURFACE, headless.context);
        return pictureCreate(eglLookUp, headless.width, headless.height, 32, headless.samples);
    }
    headless.display = openDisplay();
    if (headless.display == EGL_NO_DISPLAY || eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        return false;
    }
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    headless.context = eglCreateContext(headless.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (headless.context == EGL_NO_CONTEXT ||
        eglMakeCurrent(headless.display, EGL_NO_SURFACE, EGL_NO_SURFACE, headless.context) != EGL_TRUE) {
        return false;
    }
    return pictureCreate(eglLookUp, headless.width, headless.height, 32, headless.samples);
}

bool headlessWritePng(const char* path) {
    headless.pixels.resize(static_cast<size_t>(pictureWidth()) * pictureHeight() * 4);
    pictureReadPixels(headless.pixels.data());
    return writeRgbaPng(path, headless.pixels.data(), pictureWidth(), pictureHeight(), false, false);
}

bool writeRgbaPng(const char* path, const uint8_t* rgba, int32_t width, int32_t height, bool bottomUp,
                  bool fast) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info  = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    if (fast) {
        png_set_compression_level(png, 1);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_filler(png, 0, PNG_FILLER_AFTER); // the alpha byte of each pixel is dropped
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int32_t y = 0; y < height; ++y) {
        const int32_t row = bottomUp ? height - 1 - y : y;
        png_write_row(png, rgba + static_cast<size_t>(row) * rowBytes);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

void headlessClose() {
    if (headless.display == EGL_NO_DISPLAY) {
        return;
    }
    eglMakeCurrent(headless.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (headless.context != EGL_NO_CONTEXT) {
        eglDestroyContext(headless.display, headless.context);
    }
    eglTerminate(headless.display);
    pictureForget();
    headless.display = EGL_NO_DISPLAY;
    headless.context = EGL_NO_CONTEXT;
}
