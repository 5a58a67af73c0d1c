// The picture's kept copies: a colour and a depth renderbuffer of the picture's own internal formats
// and samples (read from the picture's renderbuffers), attached in each context to a framebuffer of
// that context, filled and emptied by glBlitFramebuffer, which copies samples unchanged between
// framebuffers alike.
#include "tools/workbench/PictureKeep.h"

// Keeps whole copies of the picture on the GPU through GL entry points looked up at run time.
// PictureKeepStart fills the one shared record, `keeping`, with those functions and the picture's
// size, formats and sample count; until it succeeds, the calls that keep, restore, drop, draw into
// or read a copy do nothing or return false. A copy's framebuffer comes from framebufferOf, which
// makes what is lacking for the context PictureKeepContext last named. Keeping and restoring are
// then one blit in either direction, after which the caller's framebuffer is bound again.
#define GL_GLEXT_PROTOTYPES 0
#include "platform/gl/GlHeaders.h"
#include <GL/glext.h>

#include <cstddef>

namespace {

struct KeepFunctions {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC renderbufferStorageMultisample;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer;
    PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC getAttachmentParameter;
    PFNGLGETRENDERBUFFERPARAMETERIVPROC getRenderbufferParameter;
};

// The picture's storage, as the copies must have it.
struct PictureShape {
    // samples is 0 for a picture that is not multisampled.
    GLint width, height, samples;
    GLint colourFormat, depthFormat;
};

struct Keeping {
    KeepFunctions gl;
    bool ready;
    PictureShape shape;                        // read from the picture at the start
    int32_t context;                           // the one current
    uint32_t contextMade[PictureKeepContexts]; // which making of each context a framebuffer was made in
    // Shared by all contexts and raised before use, so each fresh context gets a number no earlier
    // one had.
    uint32_t making;                           // counts the contexts made
};

// Zeroed at the start: not ready, and context 0 taken as current until PictureKeepContext says
// otherwise.
Keeping keeping = {};

template <typename F> bool look(GlProcLoader load, const char* name, F& into) {
    into = reinterpret_cast<F>(load(name));
    return into != nullptr;
}

// The draw binding; callers later bind it again to GL_FRAMEBUFFER, which sets the read binding to
// the same one.
GLuint boundFramebuffer() {
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return static_cast<GLuint>(bound);
}

// The internal format and samples of an attachment of the framebuffer bound.
void attachmentShape(GLenum attachment, GLint& format, GLint& samples) {
    const KeepFunctions& gl = keeping.gl;
    GLint name              = 0;
    // The name is used as a renderbuffer's, so the picture must be a framebuffer object with
    // renderbuffers attached, not textures.
    gl.getAttachmentParameter(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    gl.bindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(name));
    gl.getRenderbufferParameter(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
    gl.getRenderbufferParameter(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
    gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
}

// Size, format and samples must equal the picture's, since a blit between multisampled
// framebuffers needs matching ones; 0 samples gives plain storage.
GLuint storage(GLenum format) {
    const KeepFunctions& gl   = keeping.gl;
    const PictureShape& shape = keeping.shape;
    GLuint name               = 0;
    gl.genRenderbuffers(1, &name);
    gl.bindRenderbuffer(GL_RENDERBUFFER, name);
    gl.renderbufferStorageMultisample(GL_RENDERBUFFER, shape.samples, format, shape.width, shape.height);
    gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
    return name;
}

// The kept copy's framebuffer in the context current, made (with the copy's storage) as needed;
// 0 when it cannot be had. Leaves `restore` bound.
GLuint framebufferOf(KeptPicture& kept, GLuint restore) {
    const KeepFunctions& gl = keeping.gl;
    // A colour name other than 0 stands for both renderbuffers, which are made and dropped
    // together.
    if (kept.colour == 0) {
        kept.colour = storage(static_cast<GLenum>(keeping.shape.colourFormat));
        kept.depth  = storage(static_cast<GLenum>(keeping.shape.depthFormat));
    }
    const int32_t c = keeping.context;
    GLuint& name    = kept.framebuffers[c];
    // The name is tested as well as the making: for a context never announced as fresh both
    // makings are 0 and would match before a framebuffer exists.
    if (name != 0 && kept.madeIn[c] == keeping.contextMade[c]) {
        return name;
    }
    // Set before the framebuffer is made, so that DropPicture, on the failure path below,
    // recognises it as this context's and deletes it.
    kept.madeIn[c] = keeping.contextMade[c]; // one made in an earlier making went with it
    // Each glGetError call returns and clears one recorded error, hence the loop.
    while (glGetError() != GL_NO_ERROR) {
        // An error the show's own calls left pending is not this one's.
    }
    gl.genFramebuffers(1, &name);
    gl.bindFramebuffer(GL_FRAMEBUFFER, name);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, kept.colour);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, kept.depth);
    const bool complete = gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.bindFramebuffer(GL_FRAMEBUFFER, restore);
    if (!complete || glGetError() != GL_NO_ERROR) {
        // Empties the whole record, storage included, so a failed copy reads as none kept and the
        // next attempt starts anew.
        DropPicture(kept);
        return 0;
    }
    return name;
}

// Every sample of colour and depth from one framebuffer to the other, then `bound` bound again.
void copy(GLuint from, GLuint to, GLuint bound) {
    const KeepFunctions& gl = keeping.gl;
    const GLint w = keeping.shape.width, h = keeping.shape.height;
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, from);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    // GL allows only GL_NEAREST when depth is blitted; equal rectangles keep it a copy without
    // scaling.
    gl.blitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    gl.bindFramebuffer(GL_FRAMEBUFFER, bound);
}

} // namespace

bool PictureKeepStart(GlProcLoader load) {
    KeepFunctions& gl = keeping.gl;
    // The chain stops at the first function missing, leaving the later pointers null; ready guards
    // their use.
    keeping.ready     = look(load, "glGenFramebuffers", gl.genFramebuffers) &&
                    look(load, "glDeleteFramebuffers", gl.deleteFramebuffers) &&
                    look(load, "glBindFramebuffer", gl.bindFramebuffer) &&
                    look(load, "glGenRenderbuffers", gl.genRenderbuffers) &&
                    look(load, "glDeleteRenderbuffers", gl.deleteRenderbuffers) &&
                    look(load, "glBindRenderbuffer", gl.bindRenderbuffer) &&
                    look(load, "glRenderbufferStorageMultisample", gl.renderbufferStorageMultisample) &&
                    look(load, "glFramebufferRenderbuffer", gl.framebufferRenderbuffer) &&
                    look(load, "glCheckFramebufferStatus", gl.checkFramebufferStatus) &&
                    look(load, "glBlitFramebuffer", gl.blitFramebuffer) &&
                    look(load, "glGetFramebufferAttachmentParameteriv", gl.getAttachmentParameter) &&
                    look(load, "glGetRenderbufferParameteriv", gl.getRenderbufferParameter);
    if (keeping.ready) {
        PictureShape& shape = keeping.shape;
        shape.width         = pictureWidth();
        shape.height        = pictureHeight();
        // Read only to be discarded: a complete framebuffer has the same sample count on both
        // renderbuffers, so colour's serves for depth.
        GLint depthSamples  = 0;
        attachmentShape(GL_COLOR_ATTACHMENT0, shape.colourFormat, shape.samples);
        attachmentShape(GL_DEPTH_ATTACHMENT, shape.depthFormat, depthSamples);
    }
    return keeping.ready;
}

void PictureKeepContext(int32_t context, bool fresh) {
    keeping.context = context;
    if (fresh) {
        // A new number makes every framebuffer recorded for the old context stale. If context 1
        // goes from making 1 to 2, a copy with madeIn[1] = 1 gets a new framebuffer at its next
        // use.
        keeping.contextMade[context] = ++keeping.making;
    }
}

bool KeepPicture(KeptPicture& kept) {
    if (!keeping.ready) {
        return false;
    }
    const GLuint bound = boundFramebuffer();
    const GLuint into  = framebufferOf(kept, bound);
    if (into == 0) {
        return false;
    }
    // Keeping again into the same record overwrites the earlier copy in place, without new
    // storage.
    copy(bound, into, bound);
    return true;
}

void RestorePicture(KeptPicture& kept) {
    // Without the colour test, framebufferOf would make new storage for an empty record and its
    // undefined contents would be blitted over the picture.
    if (!keeping.ready || kept.colour == 0) {
        return;
    }
    const GLuint bound = boundFramebuffer();
    const GLuint from  = framebufferOf(kept, bound);
    if (from != 0) {
        copy(from, bound, bound);
    }
}

void DropPicture(KeptPicture& kept) {
    if (!keeping.ready) {
        return;
    }
    const KeepFunctions& gl = keeping.gl;
    // Only the current context's framebuffer can be deleted; another context's goes with it.
    if (kept.framebuffers[keeping.context] != 0 &&
        kept.madeIn[keeping.context] == keeping.contextMade[keeping.context]) {
        gl.deleteFramebuffers(1, &kept.framebuffers[keeping.context]);
    }
    if (kept.colour != 0) {
        gl.deleteRenderbuffers(1, &kept.colour);
    }
    if (kept.depth != 0) {
        gl.deleteRenderbuffers(1, &kept.depth);
    }
    // Clearing the names makes a second drop harmless and lets the record be used again.
    kept = {};
}

bool DrawIntoKept(KeptPicture& kept) {
    if (!keeping.ready) {
        return false;
    }
    const GLuint into = framebufferOf(kept, boundFramebuffer());
    if (into == 0) {
        return false;
    }
    // Needed even after framebufferOf succeeds, since that leaves the caller's framebuffer bound.
    // This one stays bound on return.
    keeping.gl.bindFramebuffer(GL_FRAMEBUFFER, into);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return true;
}

// For example, 1920 x 1080 with 4 samples gives 66,355,200 bytes. The 8 bytes a sample are fixed,
// whatever the formats read; widening the first factor keeps the product in 64 bits.
int64_t KeptPictureBytes() {
    const int64_t samples = keeping.shape.samples > 1 ? keeping.shape.samples : 1;
    return int64_t{keeping.shape.width} * keeping.shape.height * samples * 8;
}

void FillPicture(int32_t level) {
    GLfloat colour[4] = {};
    GLdouble depth    = 1.0;
    // The clear values are context state that other drawing may rely on, so they are saved here
    // and set again after the clear.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
    glGetDoublev(GL_DEPTH_CLEAR_VALUE, &depth);
    const float value = static_cast<float>(level) / 255.0f;
    glClearColor(value, value, value, 0.0f);
    glClearDepth(1.0);
    // glClear obeys the scissor and the write masks, so both must be open for the whole picture to
    // be filled.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    glClearDepth(depth);
}

bool ReadPictureExactly(KeptPicture* kept, std::vector<uint8_t>& bytes) {
    // glReadPixels raises an error on a multisampled framebuffer. bytes is left as it was when
    // this returns false.
    if (!keeping.ready || keeping.shape.samples > 1) {
        return false;
    }
    const KeepFunctions& gl = keeping.gl;
    const GLuint bound      = boundFramebuffer();
    const GLuint from       = kept != nullptr ? framebufferOf(*kept, bound) : bound;
    if (from == 0) {
        return false;
    }
    const GLint w = keeping.shape.width, h = keeping.shape.height;
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    // All colour comes first, then all depth, 4 bytes a pixel each: a 2 x 2 picture takes 32
    // bytes, with depth from byte 16. Pixels of 4 bytes leave no padding between rows at GL's
    // default pack alignment of 4.
    bytes.resize(pixels * 8);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glReadPixels(0, 0, w, h, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, bytes.data() + pixels * 4);
    gl.bindFramebuffer(GL_FRAMEBUFFER, bound);
    return true;
}
