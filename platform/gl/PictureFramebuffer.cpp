// The picture framebuffer: one framebuffer object with a colour and a depth renderbuffer, bound as
// the draw and read target between swaps, so that what a frame leaves stays for the next one. A
// multisampled picture is resolved into a plain colour renderbuffer whenever it is shown or read.
#include "platform/gl/PictureFramebuffer.h"

#define GL_GLEXT_PROTOTYPES 0
#include "platform/gl/GlHeaders.h"
#include <GL/glext.h>

#include <algorithm>
#include <iterator>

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
    // Optional: null where the context has no multisampled renderbuffers or no pixel buffers.
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC renderbufferStorageMultisample;
    PFNGLGENBUFFERSPROC genBuffers;
    PFNGLBINDBUFFERPROC bindBuffer;
    PFNGLBUFFERDATAPROC bufferData;
    PFNGLMAPBUFFERPROC mapBuffer;
    PFNGLUNMAPBUFFERPROC unmapBuffer;
};

struct Picture {
    PictureFunctions gl;
    GLuint framebuffer;    // drawn into; 0 before creation
    GLuint colour;         // RGBA8 renderbuffer, multisampled when samples > 1
    GLuint depth;          // depth renderbuffer, as many samples as colour
    GLuint resolved;       // framebuffer of the plain picture a multisampled one resolves into, or 0
    GLuint resolvedColour; // its RGBA8 renderbuffer
    GLenum depthFormat;    // GL_DEPTH_COMPONENT32, 24 or 16
    int32_t depthBits;     // bits of depthFormat
    int32_t width;         // pixels
    int32_t height;        // pixels
    int32_t samples;       // samples a pixel: 1 for a plain picture
    GLuint packBuffers[PictureReadSlots]; // pixel buffers of the reads that do not wait, 0 until made
    int32_t packBytes[PictureReadSlots];  // bytes each holds
    int32_t copyOf[PictureReadSlots];     // the copy each slot's read waits in, -1 for none
    GLuint copyFramebuffers[PictureReadsInFlight]; // plain copies of the picture waiting to be read
    GLuint copyColours[PictureReadsInFlight];
    int32_t copyWidths[PictureReadsInFlight]; // pixels of each copy's storage, 0 before it has any
    int32_t copyHeights[PictureReadsInFlight];
    int32_t nextCopy; // the copy the next read begins into
};

Picture picture   = {};
bool slotsCleared = [] {
    std::fill(std::begin(picture.copyOf), std::end(picture.copyOf), -1);
    return true;
}();

template <typename F> bool lookUp(GlProcLoader load, const char* name, F& out) {
    out = reinterpret_cast<F>(load(name));
    return out != nullptr;
}

// Storage for one renderbuffer: plain, or with samples.
void storage(GLuint renderbuffer, GLenum format, int32_t samples) {
    PictureFunctions& gl = picture.gl;
    gl.bindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    if (samples > 1) {
        gl.renderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, picture.width, picture.height);
    } else {
        gl.renderbufferStorage(GL_RENDERBUFFER, format, picture.width, picture.height);
    }
}

// Gives the renderbuffers storage of the picture's size and samples; true when the framebuffers
// are complete.
bool allocateStorage(GLenum depthFormat) {
    PictureFunctions& gl = picture.gl;
    storage(picture.colour, GL_RGBA8, picture.samples);
    storage(picture.depth, depthFormat, picture.samples);
    gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
    gl.bindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, picture.colour);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, picture.depth);
    if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        return false;
    }
    if (picture.samples <= 1) {
        return true;
    }
    storage(picture.resolvedColour, GL_RGBA8, 1);
    gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
    gl.bindFramebuffer(GL_FRAMEBUFFER, picture.resolved);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, picture.resolvedColour);
    return gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Tries the requested depth first, then the nearest smaller ones the driver renders; true when one
// made the picture complete.
bool allocateWithDepth(int32_t depthBits) {
    static const struct {
        int32_t bits;
        GLenum format;
    } depths[] = {{32, GL_DEPTH_COMPONENT32}, {24, GL_DEPTH_COMPONENT24}, {16, GL_DEPTH_COMPONENT16}};
    for (const auto& d : depths) {
        if (d.bits > depthBits && d.bits != 16) {
            continue;
        }
        if (allocateStorage(d.format)) {
            picture.depthFormat = d.format;
            picture.depthBits   = d.bits;
            return true;
        }
    }
    return false;
}

// The samples to ask for: 1, or the request limited to what the driver offers.
int32_t offeredSamples(int32_t requested) {
    if (requested <= 1 || picture.gl.renderbufferStorageMultisample == nullptr) {
        return 1;
    }
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    glGetError(); // a context without the query answers with an error and leaves most at 0
    return std::max(1, std::min(requested, static_cast<int32_t>(most)));
}

// Gives the picture storage with the samples asked for, else fewer, else none; true when complete.
bool allocateWithSamples(int32_t samples, int32_t depthBits) {
    PictureFunctions& gl = picture.gl;
    for (int32_t tried = offeredSamples(samples); tried >= 1; tried = tried > 2 ? tried / 2 : tried - 1) {
        picture.samples = tried;
        if (tried > 1 && picture.resolved == 0) {
            gl.genFramebuffers(1, &picture.resolved);
            gl.genRenderbuffers(1, &picture.resolvedColour);
        }
        if (allocateWithDepth(depthBits)) {
            if (tried == 1) {
                picture.resolved = 0; // a plain picture is read directly
            }
            return true;
        }
    }
    return false;
}

void bindPicture() {
    picture.gl.bindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
}

// The framebuffer holding the plain picture as it stands: the resolved copy of a multisampled
// picture (resolved now), or the picture itself. Leaves it bound for reading.
GLuint plainPicture() {
    PictureFunctions& gl = picture.gl;
    if (picture.resolved == 0) {
        gl.bindFramebuffer(GL_READ_FRAMEBUFFER, picture.framebuffer);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        return picture.framebuffer;
    }
    // The scissor test would cut the copy; the scenes' own setting is put back.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, picture.framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, picture.resolved);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    gl.blitFramebuffer(0, 0, picture.width, picture.height, 0, 0, picture.width, picture.height,
                       GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
    }
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, picture.resolved);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return picture.resolved;
}

} // namespace

bool pictureCreate(GlProcLoader load, int32_t width, int32_t height, int32_t depthBits, int32_t samples) {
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
    lookUp(load, "glRenderbufferStorageMultisample", gl.renderbufferStorageMultisample);
    if (!lookUp(load, "glGenBuffers", gl.genBuffers) || !lookUp(load, "glBindBuffer", gl.bindBuffer) ||
        !lookUp(load, "glBufferData", gl.bufferData) || !lookUp(load, "glMapBuffer", gl.mapBuffer) ||
        !lookUp(load, "glUnmapBuffer", gl.unmapBuffer)) {
        gl.genBuffers = nullptr; // no pixel buffers: reads wait
    }
    picture.width  = width;
    picture.height = height;
    gl.genFramebuffers(1, &picture.framebuffer);
    gl.genRenderbuffers(1, &picture.colour);
    gl.genRenderbuffers(1, &picture.depth);

    if (!allocateWithSamples(samples, depthBits)) {
        gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
        picture.framebuffer = 0;
        picture.samples     = 0;
        return false;
    }
    bindPicture();
    glViewport(0, 0, width, height);
    return true;
}

void pictureForget() {
    picture = {};
    std::fill(std::begin(picture.copyOf), std::end(picture.copyOf), -1);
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

bool pictureReshape(int32_t width, int32_t height, int32_t samples) {
    if (picture.framebuffer == 0 || width <= 0 || height <= 0) {
        return false;
    }
    picture.width   = width;
    picture.height  = height;
    const bool made = allocateWithSamples(samples, picture.depthBits);
    bindPicture();
    glViewport(0, 0, width, height);
    return made;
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
int32_t pictureSamples() {
    return picture.samples;
}

void pictureReadPixels(uint8_t* rgba) {
    plainPicture();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    bindPicture();
    // GL gives the bottom row first; turn the rows over in place.
    const int32_t rowBytes = picture.width * 4;
    for (int32_t top = 0, bottom = picture.height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(rgba + top * rowBytes, rgba + (top + 1) * rowBytes, rgba + bottom * rowBytes);
    }
}

bool pictureReadBegin(int32_t slot) {
    PictureFunctions& gl = picture.gl;
    if (picture.framebuffer == 0 || gl.genBuffers == nullptr || slot < 0 || slot >= PictureReadSlots) {
        return false;
    }
    // Errors left by earlier drawing (the word scene calls list 0 for a blank) are not this read's.
    for (int32_t flags = 0; flags < 8 && glGetError() != GL_NO_ERROR; ++flags) {
    }
    // The picture is copied (a multisampled one resolved) into a plain renderbuffer of its own,
    // behind the frame's drawing; the copy is read when mapped, by then long done.
    const int32_t copy = picture.nextCopy;
    picture.nextCopy   = (picture.nextCopy + 1) % PictureReadsInFlight;
    if (picture.copyFramebuffers[copy] == 0) {
        gl.genFramebuffers(1, &picture.copyFramebuffers[copy]);
        gl.genRenderbuffers(1, &picture.copyColours[copy]);
    }
    if (picture.copyWidths[copy] != picture.width || picture.copyHeights[copy] != picture.height) {
        storage(picture.copyColours[copy], GL_RGBA8, 1);
        gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
        gl.bindFramebuffer(GL_FRAMEBUFFER, picture.copyFramebuffers[copy]);
        gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                   picture.copyColours[copy]);
        picture.copyWidths[copy]  = picture.width;
        picture.copyHeights[copy] = picture.height;
    }
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    const GLuint source     = plainPicture();
    glDisable(GL_SCISSOR_TEST);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, picture.copyFramebuffers[copy]);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    // Turned over on the way, so that the copy reads top row first.
    gl.blitFramebuffer(0, 0, picture.width, picture.height, 0, picture.height, picture.width, 0,
                       GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
    }
    bindPicture();
    glFlush(); // the drawing so far goes to the renderer's threads now, not at the next wait
    picture.copyOf[slot] = copy;
    return glGetError() == GL_NO_ERROR;
}

const uint8_t* pictureReadMap(int32_t slot) {
    PictureFunctions& gl = picture.gl;
    if (gl.genBuffers == nullptr || slot < 0 || slot >= PictureReadSlots || picture.copyOf[slot] < 0) {
        return nullptr;
    }
    const int32_t copy  = picture.copyOf[slot];
    const int32_t bytes = picture.copyWidths[copy] * picture.copyHeights[copy] * 4;
    if (picture.packBuffers[slot] == 0) {
        gl.genBuffers(1, &picture.packBuffers[slot]);
    }
    gl.bindBuffer(GL_PIXEL_PACK_BUFFER, picture.packBuffers[slot]);
    if (picture.packBytes[slot] != bytes) {
        gl.bufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
        picture.packBytes[slot] = bytes;
    }
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, picture.copyFramebuffers[copy]);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, picture.copyWidths[copy], picture.copyHeights[copy], GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    const void* mapped = gl.mapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY);
    gl.bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    bindPicture();
    picture.copyOf[slot] = -1;
    return static_cast<const uint8_t*>(mapped);
}

void pictureReadEnd(int32_t slot) {
    PictureFunctions& gl = picture.gl;
    if (gl.genBuffers == nullptr || slot < 0 || slot >= PictureReadSlots || picture.packBuffers[slot] == 0) {
        return;
    }
    gl.bindBuffer(GL_PIXEL_PACK_BUFFER, picture.packBuffers[slot]);
    gl.unmapBuffer(GL_PIXEL_PACK_BUFFER);
    gl.bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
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

    const GLuint source = plainPicture();
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    if (outWidth != windowWidth || outHeight != windowHeight) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, source);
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
