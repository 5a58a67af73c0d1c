// The picture framebuffer: one framebuffer object with a colour and a depth renderbuffer, bound as
// the draw and read target between swaps, so that what a frame leaves stays for the next one.
#include "platform/gl/PictureFramebuffer.h"

#define GL_GLEXT_PROTOTYPES 0
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

namespace {

struct PictureFunctions {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer;
};

struct Picture {
    PictureFunctions gl;
    GLuint framebuffer; // 0 before creation
    GLuint colour;      // RGBA8 renderbuffer
    GLuint depth;       // depth renderbuffer
    GLenum depthFormat; // GL_DEPTH_COMPONENT32, 24 or 16
    int32_t depthBits;  // bits of depthFormat
    int32_t width;      // pixels
    int32_t height;     // pixels
};

Picture picture = {};

template <typename F> bool lookUp(GlProcLoader load, const char* name, F& out) {
    out = reinterpret_cast<F>(load(name));
    return out != nullptr;
}

// Gives both renderbuffers storage of the picture's size; true when the framebuffer is complete.
bool allocateStorage(GLenum depthFormat) {
    PictureFunctions& gl = picture.gl;
    gl.bindRenderbuffer(GL_RENDERBUFFER, picture.colour);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, picture.width, picture.height);
    gl.bindRenderbuffer(GL_RENDERBUFFER, picture.depth);
    gl.renderbufferStorage(GL_RENDERBUFFER, depthFormat, picture.width, picture.height);
    gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
    gl.bindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, picture.colour);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, picture.depth);
    return gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void bindPicture() {
    picture.gl.bindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
}

} // namespace

bool pictureCreate(GlProcLoader load, int32_t width, int32_t height, int32_t depthBits) {
    if (picture.framebuffer != 0) {
        bindPicture();
        return true;
    }
    PictureFunctions& gl = picture.gl;
    if (!lookUp(load, "glGenFramebuffers", gl.genFramebuffers) ||
        !lookUp(load, "glBindFramebuffer", gl.bindFramebuffer) ||
        !lookUp(load, "glGenRenderbuffers", gl.genRenderbuffers) ||
        !lookUp(load, "glBindRenderbuffer", gl.bindRenderbuffer) ||
        !lookUp(load, "glRenderbufferStorage", gl.renderbufferStorage) ||
        !lookUp(load, "glFramebufferRenderbuffer", gl.framebufferRenderbuffer) ||
        !lookUp(load, "glCheckFramebufferStatus", gl.checkFramebufferStatus) ||
        !lookUp(load, "glBlitFramebuffer", gl.blitFramebuffer)) {
        return false;
    }
    picture.width  = width;
    picture.height = height;
    gl.genFramebuffers(1, &picture.framebuffer);
    gl.genRenderbuffers(1, &picture.colour);
    gl.genRenderbuffers(1, &picture.depth);

    // The requested depth first, then the nearest smaller ones the driver renders.
    static const struct {
        int32_t bits;
        GLenum format;
    } depths[]    = {{32, GL_DEPTH_COMPONENT32}, {24, GL_DEPTH_COMPONENT24}, {16, GL_DEPTH_COMPONENT16}};
    bool complete = false;
    for (const auto& d : depths) {
        if (d.bits > depthBits && d.bits != 16) {
            continue;
        }
        if (allocateStorage(d.format)) {
            picture.depthFormat = d.format;
            picture.depthBits   = d.bits;
            complete            = true;
            break;
        }
    }
    if (!complete) {
        gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
        picture.framebuffer = 0;
        return false;
    }
    bindPicture();
    glViewport(0, 0, width, height);
    return true;
}

void pictureForget() {
    picture = {};
}

void pictureResize(int32_t width, int32_t height) {
    if (picture.framebuffer == 0 || (width == picture.width && height == picture.height) || width <= 0 ||
        height <= 0) {
        return;
    }
    picture.width  = width;
    picture.height = height;
    allocateStorage(picture.depthFormat);
    bindPicture();
}

int32_t pictureWidth() {
    return picture.width;
}
int32_t pictureHeight() {
    return picture.height;
}
int32_t pictureDepthBits() {
    return picture.depthBits;
}

void pictureReadPixels(uint8_t* rgba) {
    bindPicture();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // GL gives the bottom row first; turn the rows over in place.
    const int32_t rowBytes = picture.width * 4;
    for (int32_t top = 0, bottom = picture.height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(rgba + top * rowBytes, rgba + (top + 1) * rowBytes, rgba + bottom * rowBytes);
    }
}

void picturePresent(int32_t windowWidth, int32_t windowHeight) {
    PictureFunctions& gl = picture.gl;
    if (picture.framebuffer == 0 || windowWidth <= 0 || windowHeight <= 0) {
        return;
    }
    // The largest rectangle of the picture's shape that fits, centred.
    int32_t outWidth = windowWidth;
    int32_t outHeight =
        static_cast<int32_t>(static_cast<int64_t>(windowWidth) * picture.height / picture.width);
    if (outHeight > windowHeight) {
        outHeight = windowHeight;
        outWidth  = static_cast<int32_t>(static_cast<int64_t>(windowHeight) * picture.width / picture.height);
    }
    const int32_t x = (windowWidth - outWidth) / 2;
    const int32_t y = (windowHeight - outHeight) / 2;

    // The scenes' state is theirs: keep the clear colour and the scissor test as they left them.
    GLfloat clearColour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);

    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    if (outWidth != windowWidth || outHeight != windowHeight) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, picture.framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    const bool sameSize = outWidth == picture.width && outHeight == picture.height;
    gl.blitFramebuffer(0, 0, picture.width, picture.height, x, y, x + outWidth, y + outHeight,
                       GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);

    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
    }
    bindPicture();
}
