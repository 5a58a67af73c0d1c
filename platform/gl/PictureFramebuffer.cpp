// The picture framebuffer: one framebuffer object with a colour and a depth renderbuffer, bound as
// the draw and read target between swaps, so that what a frame leaves stays for the next one. A
// multisampled picture is resolved into a plain colour renderbuffer whenever it is shown or read.
//
// Reads copy the picture behind the drawing. Where the driver offers framebuffer fetch and storage
// buffers, a plain picture is copied by a pass over it that writes what each pixel holds, top row
// first, into the read slot's buffer, mapped once for good: the copy takes its place in the
// driver's queue of drawing and a read waits for that copy's fence alone, so the drawing thread
// goes on with the next frame at once. Otherwise the picture is blitted into a plain renderbuffer
// and read through a pixel buffer, and a software renderer finishes each frame first (it cannot
// sample what it is still drawing into).
#include "platform/gl/PictureFramebuffer.h"

#define GL_GLEXT_PROTOTYPES 0
#include "platform/gl/GlHeaders.h"
#include <GL/glext.h>

#include <algorithm>
#include <cstring>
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
    PFNGLDELETEBUFFERSPROC deleteBuffers;
    // Optional: the copy by framebuffer fetch and the fences of the copies.
    PFNGLCREATESHADERPROC createShader;
    PFNGLSHADERSOURCEPROC shaderSource;
    PFNGLCOMPILESHADERPROC compileShader;
    PFNGLGETSHADERIVPROC getShaderiv;
    PFNGLDELETESHADERPROC deleteShader;
    PFNGLCREATEPROGRAMPROC createProgram;
    PFNGLATTACHSHADERPROC attachShader;
    PFNGLLINKPROGRAMPROC linkProgram;
    PFNGLGETPROGRAMIVPROC getProgramiv;
    PFNGLUSEPROGRAMPROC useProgram;
    PFNGLGETUNIFORMLOCATIONPROC getUniformLocation;
    PFNGLUNIFORM2IPROC uniform2i;
    PFNGLBUFFERSTORAGEPROC bufferStorage;
    PFNGLMAPBUFFERRANGEPROC mapBufferRange;
    PFNGLBINDBUFFERBASEPROC bindBufferBase;
    PFNGLFENCESYNCPROC fenceSync;
    PFNGLCLIENTWAITSYNCPROC clientWaitSync;
    PFNGLDELETESYNCPROC deleteSync;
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
    // The copies by the fetch pass, one buffer for each read slot, mapped for good.
    GLuint fetchProgram; // 0 before it is made, or where it cannot be
    bool fetchTried;     // the fetch pass was made, or found missing
    GLint fetchSizeAt;   // its uniform: the picture's width and height
    GLuint fetchBuffers[PictureReadSlots];
    const uint8_t* fetchBytes[PictureReadSlots]; // each buffer's mapping
    int32_t fetchBufferBytes[PictureReadSlots];
    GLsync fetchFences[PictureReadSlots]; // passed once the slot's copy is written, or null
    bool fetched[PictureReadSlots];       // the slot's read is a copy by the fetch pass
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

// The fetch pass: a triangle over the whole picture, each of whose fragments writes what the
// picture holds there into the slot's buffer, top row first (the picture's own colour is masked).
const char* const FetchVertexShader = "#version 430 compatibility\n"
                                      "void main() { gl_Position = gl_Vertex; }\n";
const char* const FetchFragmentShader =
    "#version 430 compatibility\n"
    "#extension GL_EXT_shader_framebuffer_fetch : require\n"
    "layout(location = 0) inout vec4 picture;\n"
    "layout(std430, binding = 0) writeonly buffer Copy { uint pixels[]; };\n"
    "uniform ivec2 size;\n"
    "void main() {\n"
    "    ivec2 at = ivec2(gl_FragCoord.xy);\n"
    "    pixels[(size.y - 1 - at.y) * size.x + at.x] = packUnorm4x8(picture);\n"
    "}\n";

bool offersExtension(const char* name) {
    const auto* all     = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const size_t length = std::strlen(name);
    for (const char* at = all; at != nullptr && (at = std::strstr(at, name)) != nullptr; at += length) {
        const bool starts = at == all || at[-1] == ' ';
        const bool ends   = at[length] == ' ' || at[length] == '\0';
        if (starts && ends) {
            return true;
        }
    }
    return false;
}

GLuint compiledShader(GLenum kind, const char* text) {
    PictureFunctions& gl = picture.gl;
    const GLuint shader  = gl.createShader(kind);
    gl.shaderSource(shader, 1, &text, nullptr);
    gl.compileShader(shader);
    GLint compiled = GL_FALSE;
    gl.getShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        gl.deleteShader(shader);
        return 0;
    }
    return shader;
}

// Makes the fetch pass once; false (for good) where the driver has no framebuffer fetch.
bool haveFetchPass() {
    PictureFunctions& gl = picture.gl;
    if (picture.fetchTried) {
        return picture.fetchProgram != 0;
    }
    picture.fetchTried = true;
    if (gl.createShader == nullptr || gl.fenceSync == nullptr || gl.genBuffers == nullptr ||
        !offersExtension("GL_EXT_shader_framebuffer_fetch")) {
        return false;
    }
    const GLuint vertex   = compiledShader(GL_VERTEX_SHADER, FetchVertexShader);
    const GLuint fragment = compiledShader(GL_FRAGMENT_SHADER, FetchFragmentShader);
    GLint linked          = GL_FALSE;
    GLuint program        = 0;
    if (vertex != 0 && fragment != 0) {
        program = gl.createProgram();
        gl.attachShader(program, vertex);
        gl.attachShader(program, fragment);
        gl.linkProgram(program);
        gl.getProgramiv(program, GL_LINK_STATUS, &linked);
    }
    if (vertex != 0) {
        gl.deleteShader(vertex); // kept by the program while it lives
    }
    if (fragment != 0) {
        gl.deleteShader(fragment);
    }
    picture.fetchProgram = linked == GL_TRUE ? program : 0;
    picture.fetchSizeAt  = linked == GL_TRUE ? gl.getUniformLocation(program, "size") : -1;
    return picture.fetchProgram != 0;
}

// The slot's buffer, of the picture's size and mapped, or false when it cannot be had.
bool fetchBuffer(int32_t slot) {
    PictureFunctions& gl = picture.gl;
    const int32_t bytes  = picture.width * picture.height * 4;
    if (picture.fetchBuffers[slot] != 0 && picture.fetchBufferBytes[slot] == bytes) {
        return picture.fetchBytes[slot] != nullptr;
    }
    if (picture.fetchBuffers[slot] != 0) {
        gl.deleteBuffers(1, &picture.fetchBuffers[slot]); // of the old size
    }
    gl.genBuffers(1, &picture.fetchBuffers[slot]);
    gl.bindBuffer(GL_SHADER_STORAGE_BUFFER, picture.fetchBuffers[slot]);
    const GLbitfield access = GL_MAP_READ_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    gl.bufferStorage(GL_SHADER_STORAGE_BUFFER, bytes, nullptr, access);
    picture.fetchBytes[slot] =
        static_cast<const uint8_t*>(gl.mapBufferRange(GL_SHADER_STORAGE_BUFFER, 0, bytes, access));
    gl.bindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    picture.fetchBufferBytes[slot] = bytes;
    return picture.fetchBytes[slot] != nullptr;
}

// Copies the plain picture into the slot's buffer by the fetch pass, leaving every piece of state
// the scenes set as it was. The triangle comes from a vertex array, not glBegin: the scenes' glBegin
// vertices then keep their places in the driver's immediate-mode buffer, and with them every pixel
// they draw (a glBegin here changed a few pixels by one in some later frames).
bool fetchCopy(int32_t slot) {
    PictureFunctions& gl = picture.gl;
    if (picture.samples != 1 || !haveFetchPass() || !fetchBuffer(slot)) {
        return false;
    }
    static const GLenum tests[] = {GL_BLEND,           GL_ALPHA_TEST, GL_SCISSOR_TEST,
                                   GL_CULL_FACE,       GL_DITHER,     GL_COLOR_LOGIC_OP,
                                   GL_POLYGON_STIPPLE, GL_DEPTH_TEST, GL_STENCIL_TEST};
    GLboolean enabled[std::size(tests)];
    for (size_t i = 0; i < std::size(tests); ++i) {
        enabled[i] = glIsEnabled(tests[i]);
        glDisable(tests[i]);
    }
    GLint polygonModes[2], viewport[4], program = 0, arrayBuffer = 0;
    GLboolean colourMask[4];
    glGetIntegerv(GL_POLYGON_MODE, polygonModes);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    const GLboolean vertexArray = glIsEnabled(GL_VERTEX_ARRAY);

    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glViewport(0, 0, picture.width, picture.height);
    gl.useProgram(picture.fetchProgram);
    gl.uniform2i(picture.fetchSizeAt, picture.width, picture.height);
    gl.bindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, picture.fetchBuffers[slot]);
    if (arrayBuffer != 0) {
        gl.bindBuffer(GL_ARRAY_BUFFER, 0);
    }
    static const GLfloat overAll[] = {-1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f};
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, overAll);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    if (!vertexArray) {
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    if (arrayBuffer != 0) {
        gl.bindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
    }
    gl.bindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, 0);
    gl.useProgram(static_cast<GLuint>(program));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glPolygonMode(GL_FRONT, static_cast<GLenum>(polygonModes[0]));
    glPolygonMode(GL_BACK, static_cast<GLenum>(polygonModes[1]));
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    for (size_t i = 0; i < std::size(tests); ++i) {
        if (enabled[i]) {
            glEnable(tests[i]);
        }
    }
    if (picture.fetchFences[slot] != nullptr) {
        gl.deleteSync(picture.fetchFences[slot]);
    }
    picture.fetchFences[slot] = gl.fenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    return true;
}

// Copies the plain picture (a multisampled one resolved) into the next of the plain renderbuffers
// kept for reads, behind the frame's drawing and turned over on the way, so that it reads top row
// first; the copy is read into the slot's pixel buffer when mapped.
void blitCopy(int32_t slot) {
    PictureFunctions& gl = picture.gl;
    const int32_t copy   = picture.nextCopy;
    picture.nextCopy     = (picture.nextCopy + 1) % PictureReadsInFlight;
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
    gl.blitFramebuffer(0, 0, picture.width, picture.height, 0, picture.height, picture.width, 0,
                       GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
    }
    bindPicture();
    picture.copyOf[slot] = copy;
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
        !lookUp(load, "glUnmapBuffer", gl.unmapBuffer) ||
        !lookUp(load, "glDeleteBuffers", gl.deleteBuffers)) {
        gl.genBuffers = nullptr; // no pixel buffers: reads wait
    }
    if (!lookUp(load, "glFenceSync", gl.fenceSync) || !lookUp(load, "glClientWaitSync", gl.clientWaitSync) ||
        !lookUp(load, "glDeleteSync", gl.deleteSync)) {
        gl.fenceSync = nullptr; // no fences: a copy is read only after the context finishes
    }
    if (!lookUp(load, "glCreateShader", gl.createShader) ||
        !lookUp(load, "glShaderSource", gl.shaderSource) ||
        !lookUp(load, "glCompileShader", gl.compileShader) ||
        !lookUp(load, "glGetShaderiv", gl.getShaderiv) || !lookUp(load, "glDeleteShader", gl.deleteShader) ||
        !lookUp(load, "glCreateProgram", gl.createProgram) ||
        !lookUp(load, "glAttachShader", gl.attachShader) || !lookUp(load, "glLinkProgram", gl.linkProgram) ||
        !lookUp(load, "glGetProgramiv", gl.getProgramiv) || !lookUp(load, "glUseProgram", gl.useProgram) ||
        !lookUp(load, "glGetUniformLocation", gl.getUniformLocation) ||
        !lookUp(load, "glUniform2i", gl.uniform2i) || !lookUp(load, "glBufferStorage", gl.bufferStorage) ||
        !lookUp(load, "glMapBufferRange", gl.mapBufferRange) ||
        !lookUp(load, "glBindBufferBase", gl.bindBufferBase)) {
        gl.createShader = nullptr; // no fetch pass: copies are blitted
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
    picture.fetched[slot] = fetchCopy(slot);
    if (!picture.fetched[slot]) {
        blitCopy(slot);
    }
    glFlush(); // the drawing so far goes to the renderer's threads now, not at the next wait
    return glGetError() == GL_NO_ERROR;
}

const uint8_t* pictureReadMap(int32_t slot) {
    PictureFunctions& gl = picture.gl;
    if (gl.genBuffers == nullptr || slot < 0 || slot >= PictureReadSlots) {
        return nullptr;
    }
    if (picture.fetched[slot]) {
        // Waits for this copy alone, not for the drawing after it; the bytes are the mapping's.
        GLenum waited = GL_TIMEOUT_EXPIRED;
        while (waited == GL_TIMEOUT_EXPIRED) {
            waited = gl.clientWaitSync(picture.fetchFences[slot], GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000);
        }
        return waited == GL_WAIT_FAILED ? nullptr : picture.fetchBytes[slot];
    }
    if (picture.copyOf[slot] < 0) {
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
    if (gl.genBuffers == nullptr || slot < 0 || slot >= PictureReadSlots || picture.packBuffers[slot] == 0 ||
        picture.fetched[slot]) {
        return; // a copy by the fetch pass stays mapped
    }
    gl.bindBuffer(GL_PIXEL_PACK_BUFFER, picture.packBuffers[slot]);
    gl.unmapBuffer(GL_PIXEL_PACK_BUFFER);
    gl.bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

bool pictureCopiesByFetch() {
    return picture.samples == 1 && haveFetchPass();
}

PicturePlace picturePlacement(int32_t windowWidth, int32_t windowHeight) {
    // The largest rectangle of the picture's shape that fits, centred.
    PicturePlace place = {0, 0, windowWidth, 0};
    place.height = static_cast<int32_t>(static_cast<int64_t>(windowWidth) * picture.height / picture.width);
    if (place.height > windowHeight) {
        place.height = windowHeight;
        place.width =
            static_cast<int32_t>(static_cast<int64_t>(windowHeight) * picture.width / picture.height);
    }
    place.x = (windowWidth - place.width) / 2;
    place.y = (windowHeight - place.height) / 2;
    return place;
}

void picturePresent(int32_t windowWidth, int32_t windowHeight) {
    PictureFunctions& gl = picture.gl;
    if (picture.framebuffer == 0 || windowWidth <= 0 || windowHeight <= 0) {
        return;
    }
    const PicturePlace place = picturePlacement(windowWidth, windowHeight);
    const int32_t x = place.x, y = place.y, outWidth = place.width, outHeight = place.height;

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
