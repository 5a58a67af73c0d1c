// Drawing of the GL 1.1 subset over WebGL 2: glBegin/glEnd with points, triangles and quads,
// glVertex, glColor and glTexCoord, the client vertex array with glArrayElement and glDrawElements
// (byte, short and int indices read from the program's memory), and one shader program that does
// what the fixed-function pipeline does for these (transform, point size, flat or textured colour).
// Polygons drawn in GL_LINE mode become each polygon's own edges, in GL_POINT mode its corners,
// through fixed index lists (WebGL culls only the triangles it fills: where culling or the two
// faces' modes matter for such polygons, they are sorted here one by one). A batch whose vertices
// share one colour (and texture coordinates, where they count) goes to WebGL as positions only.
#include "platform/web/WebGl.h"
#include "platform/web/WebGlState.h"

#include <cstdio>

namespace {

// Vertices gathered before they go to WebGL: a multiple of 3 and 4, so that a full batch always
// ends on a whole primitive.
constexpr int32_t BatchVertices = 12 * 2048;

const char* const VertexShader = R"(#version 300 es
uniform mat4 transform;
uniform float pointSize;
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec2 texCoord;
out vec4 vertexColour;
out vec2 vertexTexCoord;
void main() {
    gl_Position = transform * vec4(position, 1.0);
    gl_PointSize = pointSize;
    vertexColour = colour;
    vertexTexCoord = texCoord;
}
)";

// GL_REPLACE takes the texel, GL_MODULATE multiplies it by the colour. A GL_CLAMP image is stored
// inside a border of transparent black texels, and the coordinates are moved into it, so that the
// linear filter meets the border at the image's edges as GL's border colour.
const char* const FragmentShader = R"(#version 300 es
precision highp float;
uniform bool textured;
uniform bool clampToBorder;
uniform bool modulate;
uniform vec2 imageSize;
uniform sampler2D image;
in vec4 vertexColour;
in vec2 vertexTexCoord;
out vec4 fragment;
void main() {
    if (!textured) {
        fragment = vertexColour;
        return;
    }
    vec2 st = vertexTexCoord;
    if (clampToBorder) {
        st = (clamp(st, 0.0, 1.0) * imageSize + 1.0) / (imageSize + 2.0);
    }
    vec4 texel = texture(image, st);
    fragment = modulate ? vertexColour * texel : texel;
}
)";

struct Renderer {
    GLuint program;
    GLuint buffer;        // vertices of a draw
    GLuint vertexArray;   // GlVertex records from buffer
    GLuint positionArray; // positions only from buffer, the other attributes constant
    GLuint quadTriangles; // index lists over a whole batch: each quad as two triangles,
    GLuint triangleEdges; // each triangle's three edges,
    GLuint quadEdges;     // each quad's four edges
    GLint transformAt, pointSizeAt, texturedAt, clampAt, modulateAt, imageSizeAt;
    GLenum mode;       // of the primitives between glBegin and glEnd
    bool inside;       // between glBegin and glEnd
    bool drawable;     // the mode is one drawn here
    bool sameColour;   // every vertex of the batch has the first one's colour
    bool sameTexCoord; // and its texture coordinates
    int32_t count;     // vertices in the batch
    GlVertex batch[BatchVertices];
    float positions[BatchVertices * 3];     // the batch's positions alone
    GlVertex filled[BatchVertices * 3 / 2]; // polygons sorted one by one: filled ones as triangles,
    GlVertex outlined[BatchVertices * 2];   // edges, two vertices each,
    GlVertex cornered[BatchVertices];       // corners
    uint16_t indices[BatchVertices * 2];    // an index list being made
};

Renderer renderer = {};

GLuint compile(GLenum type, const char* source) {
    const GLuint shader = emscripten_glCreateShader(type);
    emscripten_glShaderSource(shader, 1, &source, nullptr);
    emscripten_glCompileShader(shader);
    GLint done = 0;
    emscripten_glGetShaderiv(shader, GL_COMPILE_STATUS, &done);
    if (done == 0) {
        char log[512] = {};
        emscripten_glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "qelv: the fixed-function shader does not compile: %s\n", log);
        return 0;
    }
    return shader;
}

void drawVertices(GLenum mode, const GlVertex* vertices, int32_t count) {
    if (count == 0) {
        return;
    }
    emscripten_glBindVertexArray(renderer.vertexArray);
    emscripten_glBufferData(GL_ARRAY_BUFFER, static_cast<intptr_t>(count * sizeof(GlVertex)), vertices,
                            GL_STREAM_DRAW);
    emscripten_glDrawArrays(mode, 0, count);
}

// Makes a static index list of the given pattern repeated over a whole batch.
GLuint makeIndexList(const uint16_t* pattern, int32_t patternLength, int32_t corners) {
    uint16_t* indices      = renderer.indices;
    const int32_t polygons = BatchVertices / corners;
    for (int32_t p = 0; p < polygons; ++p) {
        for (int32_t i = 0; i < patternLength; ++i) {
            indices[p * patternLength + i] = static_cast<uint16_t>(p * corners + pattern[i]);
        }
    }
    GLuint list = 0;
    emscripten_glGenBuffers(1, &list);
    emscripten_glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, list);
    emscripten_glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                            static_cast<intptr_t>(polygons * patternLength * sizeof(uint16_t)), indices,
                            GL_STATIC_DRAW);
    return list;
}

// The whole batch in one draw of mode (GL_POINTS, GL_TRIANGLES or GL_LINES, through an index list
// unless null), as positions only when the other attributes are the same for every vertex.
void drawBatch(GLenum mode, GLuint indexList, int32_t indexCount, bool positionsOnly) {
    if (positionsOnly) {
        for (int32_t i = 0; i < renderer.count; ++i) {
            renderer.positions[i * 3]     = renderer.batch[i].x;
            renderer.positions[i * 3 + 1] = renderer.batch[i].y;
            renderer.positions[i * 3 + 2] = renderer.batch[i].z;
        }
        const GlVertex& first = renderer.batch[0];
        emscripten_glVertexAttrib4f(1, first.red, first.green, first.blue, first.alpha);
        emscripten_glVertexAttrib2f(2, first.s, first.t);
        emscripten_glBindVertexArray(renderer.positionArray);
        emscripten_glBufferData(GL_ARRAY_BUFFER, static_cast<intptr_t>(renderer.count * 3 * sizeof(float)),
                                renderer.positions, GL_STREAM_DRAW);
    } else {
        emscripten_glBindVertexArray(renderer.vertexArray);
        emscripten_glBufferData(GL_ARRAY_BUFFER, static_cast<intptr_t>(renderer.count * sizeof(GlVertex)),
                                renderer.batch, GL_STREAM_DRAW);
    }
    if (indexList == 0) {
        emscripten_glDrawArrays(mode, 0, renderer.count);
        return;
    }
    emscripten_glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexList);
    emscripten_glDrawElements(mode, indexCount, GL_UNSIGNED_SHORT, nullptr);
}

// Front facing (counter-clockwise on screen) from the clip coordinates' x, y and w: the sign of
// their determinant is the polygon's turn as seen from the eye, wherever its corners lie.
bool frontFacing(const GlMatrix& t, const GlVertex* corners, int32_t count) {
    float clip[4][3];
    for (int32_t i = 0; i < count; ++i) {
        const GlVertex& v = corners[i];
        for (int32_t row = 0, out = 0; row < 4; ++row) {
            if (row == 2) {
                continue;
            }
            clip[i][out++] = t.m[row] * v.x + t.m[4 + row] * v.y + t.m[8 + row] * v.z + t.m[12 + row];
        }
    }
    const auto det = [&clip](int32_t a, int32_t b, int32_t c) {
        return clip[a][0] * (clip[b][1] * clip[c][2] - clip[c][1] * clip[b][2]) -
               clip[a][1] * (clip[b][0] * clip[c][2] - clip[c][0] * clip[b][2]) +
               clip[a][2] * (clip[b][0] * clip[c][1] - clip[c][0] * clip[b][1]);
    };
    const float turn = count == 4 ? det(0, 1, 2) + det(0, 2, 3) : det(0, 1, 2);
    return turn > 0.0f;
}

// Triangles and quads, polygon by polygon in the mode of the face each shows, culled here when
// culling is on.
void sortPolygons(int32_t corners) {
    GlFixedState& fixed      = webGlFixed();
    const GlMatrix transform = webGlTransform();
    int32_t filledCount = 0, outlinedCount = 0, corneredCount = 0;
    for (int32_t first = 0; first + corners <= renderer.count; first += corners) {
        const GlVertex* polygon = renderer.batch + first;
        const bool front        = frontFacing(transform, polygon, corners);
        if (fixed.cullFace && !front) {
            continue; // GL_BACK, the culled face
        }
        const GLenum mode = front ? fixed.frontMode : fixed.backMode;
        if (mode == GL_FILL) {
            renderer.filled[filledCount++] = polygon[0];
            renderer.filled[filledCount++] = polygon[1];
            renderer.filled[filledCount++] = polygon[2];
            if (corners == 4) {
                renderer.filled[filledCount++] = polygon[0];
                renderer.filled[filledCount++] = polygon[2];
                renderer.filled[filledCount++] = polygon[3];
            }
        } else if (mode == GL_LINE) {
            for (int32_t i = 0; i < corners; ++i) {
                renderer.outlined[outlinedCount++] = polygon[i];
                renderer.outlined[outlinedCount++] = polygon[(i + 1) % corners];
            }
        } else {
            for (int32_t i = 0; i < corners; ++i) {
                renderer.cornered[corneredCount++] = polygon[i];
            }
        }
    }
    drawVertices(GL_TRIANGLES, renderer.filled, filledCount);
    drawVertices(GL_LINES, renderer.outlined, outlinedCount);
    drawVertices(GL_POINTS, renderer.cornered, corneredCount);
}

// Triangles and quads: all in one mode when both faces have it and nothing is culled here.
void drawPolygons(int32_t corners, bool positionsOnly) {
    GlFixedState& fixed   = webGlFixed();
    const bool bothFilled = fixed.frontMode == GL_FILL && fixed.backMode == GL_FILL;
    if (!bothFilled && (fixed.cullFace || fixed.frontMode != fixed.backMode)) {
        sortPolygons(corners);
        return;
    }
    const int32_t polygons = renderer.count / corners;
    if (fixed.frontMode == GL_FILL) {
        if (corners == 3) {
            drawBatch(GL_TRIANGLES, 0, 0, positionsOnly);
        } else {
            drawBatch(GL_TRIANGLES, renderer.quadTriangles, polygons * 6, positionsOnly);
        }
    } else if (fixed.frontMode == GL_LINE) {
        drawBatch(GL_LINES, corners == 3 ? renderer.triangleEdges : renderer.quadEdges,
                  polygons * corners * 2, positionsOnly);
    } else {
        drawBatch(GL_POINTS, 0, 0, positionsOnly);
    }
}

void flush() {
    GlFixedState& fixed = webGlFixed();
    if (renderer.count == 0 || fixed.skipDrawing || !renderer.drawable) {
        renderer.count = 0;
        return;
    }
    const GlMatrix transform   = webGlTransform();
    const GlTextureUse texture = webGlTextureInUse();
    emscripten_glUniformMatrix4fv(renderer.transformAt, 1, GL_FALSE, transform.m);
    emscripten_glUniform1f(renderer.pointSizeAt, fixed.pointSize);
    emscripten_glUniform1i(renderer.texturedAt, texture.textured ? 1 : 0);
    emscripten_glUniform1i(renderer.clampAt, texture.clampToBorder ? 1 : 0);
    emscripten_glUniform1i(renderer.modulateAt, fixed.textureEnvMode == GL_MODULATE ? 1 : 0);
    emscripten_glUniform2f(renderer.imageSizeAt, texture.width, texture.height);
    const bool positionsOnly = renderer.sameColour && (renderer.sameTexCoord || !texture.textured);
    if (renderer.mode == GL_POINTS) {
        drawBatch(GL_POINTS, 0, 0, positionsOnly);
    } else {
        drawPolygons(renderer.mode == GL_QUADS ? 4 : 3, positionsOnly);
    }
    renderer.count        = 0;
    renderer.sameColour   = true;
    renderer.sameTexCoord = true;
}

// The vertex of the client array at index.
void arrayVertex(GLint index) {
    GlFixedState& fixed = webGlFixed();
    const int32_t stride =
        fixed.vertexStride != 0 ? fixed.vertexStride : fixed.vertexSize * static_cast<int32_t>(sizeof(float));
    const float* v = reinterpret_cast<const float*>(static_cast<const char*>(fixed.vertexPointer) +
                                                    static_cast<intptr_t>(index) * stride);
    glVertex3f(v[0], v[1], fixed.vertexSize >= 3 ? v[2] : 0.0f);
}

} // namespace

bool webGlStart() {
    const GLuint vertex   = compile(GL_VERTEX_SHADER, VertexShader);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, FragmentShader);
    if (vertex == 0 || fragment == 0) {
        return false;
    }
    renderer.program = emscripten_glCreateProgram();
    emscripten_glAttachShader(renderer.program, vertex);
    emscripten_glAttachShader(renderer.program, fragment);
    emscripten_glLinkProgram(renderer.program);
    GLint linked = 0;
    emscripten_glGetProgramiv(renderer.program, GL_LINK_STATUS, &linked);
    if (linked == 0) {
        char log[512] = {};
        emscripten_glGetProgramInfoLog(renderer.program, sizeof log, nullptr, log);
        std::fprintf(stderr, "qelv: the fixed-function program does not link: %s\n", log);
        return false;
    }
    emscripten_glUseProgram(renderer.program);
    renderer.transformAt = emscripten_glGetUniformLocation(renderer.program, "transform");
    renderer.pointSizeAt = emscripten_glGetUniformLocation(renderer.program, "pointSize");
    renderer.texturedAt  = emscripten_glGetUniformLocation(renderer.program, "textured");
    renderer.clampAt     = emscripten_glGetUniformLocation(renderer.program, "clampToBorder");
    renderer.modulateAt  = emscripten_glGetUniformLocation(renderer.program, "modulate");
    renderer.imageSizeAt = emscripten_glGetUniformLocation(renderer.program, "imageSize");
    emscripten_glUniform1i(emscripten_glGetUniformLocation(renderer.program, "image"), 0);

    emscripten_glGenBuffers(1, &renderer.buffer);
    emscripten_glGenVertexArrays(1, &renderer.vertexArray);
    emscripten_glBindVertexArray(renderer.vertexArray);
    emscripten_glBindBuffer(GL_ARRAY_BUFFER, renderer.buffer);
    const GLsizei stride = sizeof(GlVertex);
    emscripten_glEnableVertexAttribArray(0);
    emscripten_glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    emscripten_glEnableVertexAttribArray(1);
    emscripten_glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(12));
    emscripten_glEnableVertexAttribArray(2);
    emscripten_glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(28));
    emscripten_glGenVertexArrays(1, &renderer.positionArray);
    emscripten_glBindVertexArray(renderer.positionArray);
    emscripten_glEnableVertexAttribArray(0);
    emscripten_glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float),
                                     reinterpret_cast<const void*>(0));
    static const uint16_t quadTriangles[] = {0, 1, 2, 0, 2, 3};
    static const uint16_t triangleEdges[] = {0, 1, 1, 2, 2, 0};
    static const uint16_t quadEdges[]     = {0, 1, 1, 2, 2, 3, 3, 0};
    renderer.quadTriangles                = makeIndexList(quadTriangles, 6, 4);
    renderer.triangleEdges                = makeIndexList(triangleEdges, 6, 3);
    renderer.quadEdges                    = makeIndexList(quadEdges, 8, 4);
    renderer.sameColour                   = true;
    renderer.sameTexCoord                 = true;
    emscripten_glActiveTexture(GL_TEXTURE0);
    webGlResetState();
    return true;
}

void glBegin(GLenum mode) {
    if (webGlListCompiling()) {
        webGlListRecordBegin(mode);
        return;
    }
    renderer.mode         = mode;
    renderer.inside       = true;
    renderer.drawable     = mode == GL_POINTS || mode == GL_TRIANGLES || mode == GL_QUADS;
    renderer.count        = 0;
    renderer.sameColour   = true;
    renderer.sameTexCoord = true;
}

void glEnd() {
    if (webGlListCompiling()) {
        webGlListRecordEnd();
        return;
    }
    flush();
    renderer.inside = false;
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    GlFixedState& fixed = webGlFixed();
    if (webGlListCompiling()) {
        webGlListRecordVertex(x, y, z);
        return;
    }
    if (!renderer.inside || fixed.skipDrawing) {
        return;
    }
    if (renderer.count > 0) {
        const GlVertex& first = renderer.batch[0];
        renderer.sameColour   = renderer.sameColour && first.red == fixed.colour[0] &&
                              first.green == fixed.colour[1] && first.blue == fixed.colour[2] &&
                              first.alpha == fixed.colour[3];
        renderer.sameTexCoord =
            renderer.sameTexCoord && first.s == fixed.texCoord[0] && first.t == fixed.texCoord[1];
    }
    renderer.batch[renderer.count++] = {x,
                                        y,
                                        z,
                                        fixed.colour[0],
                                        fixed.colour[1],
                                        fixed.colour[2],
                                        fixed.colour[3],
                                        fixed.texCoord[0],
                                        fixed.texCoord[1]};
    if (renderer.count == BatchVertices) {
        flush();
    }
}

void glVertex2f(GLfloat x, GLfloat y) {
    glVertex3f(x, y, 0.0f);
}

void glVertex3fv(const GLfloat* v) {
    glVertex3f(v[0], v[1], v[2]);
}

void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    GlFixedState& fixed = webGlFixed();
    const float rgba[4] = {red, green, blue, alpha};
    if (webGlListCompiling()) {
        webGlListRecordColour(rgba);
        return;
    }
    for (int32_t i = 0; i < 4; ++i) {
        fixed.colour[i] = rgba[i] < 0.0f ? 0.0f : rgba[i] > 1.0f ? 1.0f : rgba[i];
    }
}

void glColor3f(GLfloat red, GLfloat green, GLfloat blue) {
    glColor4f(red, green, blue, 1.0f);
}

void glTexCoord2f(GLfloat s, GLfloat t) {
    GlFixedState& fixed = webGlFixed();
    if (webGlListCompiling()) {
        webGlListRecordTexCoord(s, t);
        return;
    }
    fixed.texCoord[0] = s;
    fixed.texCoord[1] = t;
}

void glEnableClientState(GLenum array) {
    GlFixedState& fixed = webGlFixed();
    if (array == GL_VERTEX_ARRAY) {
        fixed.vertexArray = true;
    }
}

void glDisableClientState(GLenum array) {
    GlFixedState& fixed = webGlFixed();
    if (array == GL_VERTEX_ARRAY) {
        fixed.vertexArray = false;
    }
}

void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    GlFixedState& fixed = webGlFixed();
    if (type != GL_FLOAT || size < 2 || size > 4 || stride < 0) {
        return; // the show's arrays are floats
    }
    fixed.vertexSize    = size;
    fixed.vertexStride  = stride;
    fixed.vertexPointer = pointer;
}

void glArrayElement(GLint index) {
    GlFixedState& fixed = webGlFixed();
    if (fixed.vertexArray && fixed.vertexPointer != nullptr) {
        arrayVertex(index);
    }
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
    GlFixedState& fixed = webGlFixed();
    if (!fixed.vertexArray || fixed.vertexPointer == nullptr || count <= 0 ||
        (type != GL_UNSIGNED_BYTE && type != GL_UNSIGNED_SHORT && type != GL_UNSIGNED_INT)) {
        return;
    }
    if (fixed.skipDrawing && !webGlListCompiling()) {
        return;
    }
    glBegin(mode);
    for (GLsizei i = 0; i < count; ++i) {
        switch (type) {
        case GL_UNSIGNED_BYTE:
            arrayVertex(static_cast<const uint8_t*>(indices)[i]);
            break;
        case GL_UNSIGNED_SHORT:
            arrayVertex(static_cast<const uint16_t*>(indices)[i]);
            break;
        default: // GL_UNSIGNED_INT
            arrayVertex(static_cast<GLint>(static_cast<const uint32_t*>(indices)[i]));
            break;
        }
    }
    glEnd();
}
