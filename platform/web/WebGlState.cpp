// The GL 1.1 state calls of the scenes over WebGL 2: the two matrix stacks with the GL and GLU
// matrix operations, the enables (forwarded where WebGL has them), blending, polygon modes, line
// width and point size, clears and the viewport. Drawing lives in WebGlDraw.cpp.
#include "platform/web/WebGlState.h"

#include "platform/gl/GlHeaders.h"

#include <cmath>
#include <numbers>

namespace {

// Keeps one record of fixed-function state and changes it as GL calls arrive; what WebGL can hold
// itself is passed on to it. Matrix calls build a float matrix and multiply it from the right into
// the top of the chosen stack, and webGlTransform combines both tops when a product is wanted.
// webGlResetState must run before the first matrix call, because until then no stack is chosen and
// the levels are all zeros. No call here looks at display list compiling, so state changes act at
// once even between glNewList and glEndList.
constexpr GlMatrix Identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

GlFixedState fixedState = {};

// Multiplies the current matrix by one given in double precision, as glMultMatrixd would.
void multiplyDouble(const double (&m)[16]) {
    // The callers work out their terms in double and round once here, so differences and quotients
    // of the bounds lose no precision on the way.
    GlMatrix right;
    for (int32_t i = 0; i < 16; ++i) {
        right.m[i] = static_cast<float>(m[i]);
    }
    webGlMultiply(webGlCurrentMatrix(), right);
}

// The capabilities WebGL keeps itself.
bool forwarded(GLenum cap) {
    return cap == GL_DEPTH_TEST || cap == GL_BLEND || cap == GL_CULL_FACE || cap == GL_SCISSOR_TEST ||
           cap == GL_DITHER || cap == GL_POLYGON_OFFSET_FILL;
}

// Texturing and the alpha test return early because WebGL would reject those names. Face culling
// is both noted here and forwarded, since the record serves lines while WebGL culls filled
// triangles. A capability in neither group is ignored.
void setCapability(GLenum cap, bool on) {
    GlFixedState& fixed = webGlFixed();
    switch (cap) {
    case GL_TEXTURE_2D:
        fixed.texture2d = on;
        return;
    case GL_ALPHA_TEST:
        fixed.alphaTest = on;
        return;
    case GL_CULL_FACE:
        fixed.cullFace = on;
        break;
    default:
        break;
    }
    if (forwarded(cap)) {
        if (on) {
            // The prefixed name matters: plain glEnable is the function defined below, which would
            // call back into setCapability without end.
            emscripten_glEnable(cap);
        } else {
            emscripten_glDisable(cap);
        }
    }
}

} // namespace

GlFixedState& webGlFixed() {
    return fixedState;
}

GlMatrix& webGlCurrentMatrix() {
    GlFixedState& fixed = webGlFixed();
    return fixed.current->levels[fixed.current->top];
}

// Element (row, column) sits at m[column * 4 + row]. The sums go into a separate product because
// every column of the result still needs the old rows of m; writing in place would spoil them. It
// also lets right be the same matrix as m.
void webGlMultiply(GlMatrix& m, const GlMatrix& right) {
    GlMatrix product;
    for (int32_t column = 0; column < 4; ++column) {
        for (int32_t row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int32_t k = 0; k < 4; ++k) {
                sum += m.m[k * 4 + row] * right.m[column * 4 + k];
            }
            product.m[column * 4 + row] = sum;
        }
    }
    m = product;
}

GlMatrix webGlTransform() {
    GlFixedState& fixed = webGlFixed();
    // A copy, so that the multiplication leaves the projection stack as it was.
    GlMatrix product    = fixed.projection.levels[fixed.projection.top];
    webGlMultiply(product, fixed.modelview.levels[fixed.modelview.top]);
    return product;
}

void webGlResetState() {
    GlFixedState& fixed        = webGlFixed();
    // Clears the whole record first, the stack pointer and skipDrawing included, so everything
    // whose starting value is not zero has to be set after it. Stack levels above 0 may stay zero,
    // as glPushMatrix fills a level before it becomes current.
    fixed                      = {};
    fixed.modelview.levels[0]  = Identity;
    fixed.projection.levels[0] = Identity;
    fixed.current              = &fixed.modelview;
    fixed.colour[0]            = 1.0f;
    fixed.colour[1]            = 1.0f;
    fixed.colour[2]            = 1.0f;
    fixed.colour[3]            = 1.0f;
    fixed.frontMode            = GL_FILL;
    fixed.backMode             = GL_FILL;
    fixed.pointSize            = 1.0f;
    fixed.textureEnvMode       = GL_MODULATE;
    fixed.vertexSize           = 4;
    fixed.vertexStride         = 0;
    fixed.unpackAlignment      = 4;
    emscripten_glDisable(GL_DEPTH_TEST);
    emscripten_glDisable(GL_BLEND);
    emscripten_glDisable(GL_CULL_FACE);
}

// Any other mode, GL_TEXTURE for one, leaves the choice alone, so later matrix calls go on
// changing the previous stack.
void glMatrixMode(GLenum mode) {
    GlFixedState& fixed = webGlFixed();
    if (mode == GL_MODELVIEW) {
        fixed.current = &fixed.modelview;
    } else if (mode == GL_PROJECTION) {
        fixed.current = &fixed.projection;
    }
}

void glLoadIdentity() {
    webGlCurrentMatrix() = Identity;
}

void glPushMatrix() {
    GlFixedState& fixed  = webGlFixed();
    GlMatrixStack& stack = *fixed.current;
    // With top at 31 the push does nothing; below that, the copy makes the new level start equal
    // to the one it covers.
    if (stack.top + 1 < GlMatrixStackDepth) {
        stack.levels[stack.top + 1] = stack.levels[stack.top];
        ++stack.top;
    }
}

void glPopMatrix() {
    GlFixedState& fixed  = webGlFixed();
    GlMatrixStack& stack = *fixed.current;
    if (stack.top > 0) {
        --stack.top;
    }
}

// clang-format off
void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    // Each source row is one column of the matrix, so the offsets land in m[12] to m[14].
    // Multiplying from the right applies the newest call to a vertex first: after glScalef(2, 2,
    // 2), glTranslatef(5, 0, 0) takes the origin to x = 10.
    webGlMultiply(webGlCurrentMatrix(), {{1, 0, 0, 0,
                                          0, 1, 0, 0,
                                          0, 0, 1, 0,
                                          x, y, z, 1}});
}

void glScalef(GLfloat x, GLfloat y, GLfloat z) {
    webGlMultiply(webGlCurrentMatrix(), {{x, 0, 0, 0,
                                          0, y, 0, 0,
                                          0, 0, z, 0,
                                          0, 0, 0, 1}});
}
// clang-format on

void glRotatef(GLfloat degrees, GLfloat x, GLfloat y, GLfloat z) {
    const float length = std::sqrt(x * x + y * y + z * z);
    // An axis without length gives no direction and would divide by zero, so the matrix stays
    // unchanged.
    if (length == 0.0f) {
        return;
    }
    x /= length;
    y /= length;
    z /= length;
    const double radians = static_cast<double>(degrees) * std::numbers::pi / 180.0;
    const float s        = static_cast<float>(std::sin(radians));
    const float c        = static_cast<float>(std::cos(radians));
    const float k        = 1.0f - c;
    GlMatrix r           = Identity;
    // The rotation about a unit axis, column by column. For 90 degrees about z, s = 1, c is about
    // 0 and k about 1, giving m[1] = 1 and m[4] = -1: the x axis turns onto the y axis.
    r.m[0]               = x * x * k + c;
    r.m[1]               = y * x * k + z * s;
    r.m[2]               = x * z * k - y * s;
    r.m[4]               = x * y * k - z * s;
    r.m[5]               = y * y * k + c;
    r.m[6]               = y * z * k + x * s;
    r.m[8]               = x * z * k + y * s;
    r.m[9]               = y * z * k - x * s;
    r.m[10]              = z * z * k + c;
    webGlMultiply(webGlCurrentMatrix(), r);
}

void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar) {
    double m[16] = {};
    // Scale and offset together map each range onto -1 to 1. With left = 0 and right = 640, m[0] =
    // 0.003125 and m[12] = -1, so x = 640 gives 2 - 1 = 1. The two bounds of a pair must differ,
    // as their difference is the divisor.
    m[0]         = 2.0 / (right - left);
    m[5]         = 2.0 / (top - bottom);
    m[10]        = -2.0 / (zFar - zNear);
    m[12]        = -(right + left) / (right - left);
    m[13]        = -(top + bottom) / (top - bottom);
    m[14]        = -(zFar + zNear) / (zFar - zNear);
    m[15]        = 1.0;
    multiplyDouble(m);
}

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    const double half = fovy / 2.0 * std::numbers::pi / 180.0;
    const double f    = std::cos(half) / std::sin(half); // the cotangent of half the field of view
    double m[16]      = {};
    m[0]              = f / aspect;
    m[5]              = f;
    m[10]             = (zFar + zNear) / (zNear - zFar);
    // Puts -z into w, so the later division by w shrinks distant things. With zNear = 1 and zFar =
    // 3, m[10] = -2 and m[14] = -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
    m[11]             = -1.0;
    m[14]             = 2.0 * zFar * zNear / (zNear - zFar);
    multiplyDouble(m);
}

void glGetFloatv(GLenum name, GLfloat* values) {
    GlFixedState& fixed        = webGlFixed();
    const GlMatrixStack* stack = name == GL_MODELVIEW_MATRIX    ? &fixed.modelview
                                 : name == GL_PROJECTION_MATRIX ? &fixed.projection
                                                                : nullptr;
    // WebGL has no matrix stacks to ask, so only the other names go to it.
    if (stack == nullptr) {
        emscripten_glGetFloatv(name, values);
        return;
    }
    for (int32_t i = 0; i < 16; ++i) {
        values[i] = stack->levels[stack->top].m[i];
    }
}

void glEnable(GLenum cap) {
    setCapability(cap, true);
}

void glDisable(GLenum cap) {
    setCapability(cap, false);
}

GLboolean glIsEnabled(GLenum cap) {
    GlFixedState& fixed = webGlFixed();
    switch (cap) {
    case GL_TEXTURE_2D:
        return fixed.texture2d;
    case GL_ALPHA_TEST:
        return fixed.alphaTest;
    case GL_VERTEX_ARRAY:
        return fixed.vertexArray;
    default:
        // Names WebGL does not know answer GL_FALSE without being passed on, which would raise a
        // GL error.
        return forwarded(cap) ? emscripten_glIsEnabled(cap) : GL_FALSE;
    }
}

void glBlendFunc(GLenum source, GLenum destination) {
    emscripten_glBlendFunc(source, destination);
}

void glPolygonMode(GLenum face, GLenum mode) {
    GlFixedState& fixed = webGlFixed();
    // An unknown mode changes neither face, so the stored modes stay among these three.
    if (mode != GL_FILL && mode != GL_LINE && mode != GL_POINT) {
        return;
    }
    if (face == GL_FRONT || face == GL_FRONT_AND_BACK) {
        fixed.frontMode = mode;
    }
    if (face == GL_BACK || face == GL_FRONT_AND_BACK) {
        fixed.backMode = mode;
    }
}

void glShadeModel(GLenum) {
    // Colours are always interpolated: the show asks for GL_SMOOTH only.
}

// WebGL draws lines one pixel wide only, the width of the show's lines in its 480-line picture.
void glLineWidth(GLfloat width) {
    emscripten_glLineWidth(width);
}

void glPointSize(GLfloat size) {
    GlFixedState& fixed = webGlFixed();
    if (size > 0.0f) {
        fixed.pointSize = size;
    }
}

void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
    emscripten_glClearColor(red, green, blue, alpha);
}

void glClearDepth(GLclampd depth) {
    emscripten_glClearDepthf(static_cast<float>(depth));
}

void glClear(GLbitfield mask) {
    GlFixedState& fixed = webGlFixed();
    if (!fixed.skipDrawing) {
        // WebGL refuses the whole clear if the mask holds a bit it does not know, such as
        // GL_ACCUM_BUFFER_BIT, so other bits are dropped.
        emscripten_glClear(mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    }
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    emscripten_glViewport(x, y, width, height);
}

void glPixelStorei(GLenum name, GLint value) {
    GlFixedState& fixed = webGlFixed();
    // Kept here because glTexImage2D uses it to step through the caller's rows, then uploads its
    // own RGBA copy with WebGL's alignment set to 4.
    if (name == GL_UNPACK_ALIGNMENT && (value == 1 || value == 2 || value == 4 || value == 8)) {
        fixed.unpackAlignment = value; // the texture upload reads its rows itself
    } else {
        emscripten_glPixelStorei(name, value);
    }
}

void webGlSkipDrawing(bool skip) {
    GlFixedState& fixed = webGlFixed();
    fixed.skipDrawing   = skip;
}

void webGlClearPicture() {
    GLfloat colour[4];
    // The clear colour is saved and put back, so the next glClear still uses the one set through
    // glClearColor. Calling WebGL directly also clears while skipDrawing is on, when glClear does
    // nothing.
    emscripten_glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
    emscripten_glClearColor(0, 0, 0, 1);
    emscripten_glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    emscripten_glClearColor(colour[0], colour[1], colour[2], colour[3]);
}
