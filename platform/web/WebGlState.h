// What the files of the fixed-function renderer over WebGL 2 share: the state GL 1.1 keeps beside
// what WebGL keeps itself (matrix stacks, current colour and texture coordinates, polygon modes,
// client vertex array, the enables WebGL does not have), the vertex record, and the WebGL 2 calls
// the renderer makes, under the names Emscripten gives them so that they do not meet the GL 1.1
// entry points defined here.
#pragma once

#include "platform/gl/GlHeaders.h"

#include <cstdint>

// A 4x4 matrix, column after column, as GL keeps it.
struct GlMatrix {
    float m[16];
};

inline constexpr int32_t GlMatrixStackDepth = 32; // the depth GL guarantees for the modelview stack

struct GlMatrixStack {
    GlMatrix levels[GlMatrixStackDepth];
    int32_t top; // index of the current matrix
};

// One vertex as the shader takes it: object position, colour, texture coordinates.
struct GlVertex {
    float x, y, z;
    float red, green, blue, alpha;
    float s, t;
};

struct GlFixedState {
    GlMatrixStack modelview;
    GlMatrixStack projection;
    GlMatrixStack* current; // the stack glMatrixMode chose
    float colour[4];        // current colour
    float texCoord[2];      // current texture coordinates
    bool texture2d;         // GL_TEXTURE_2D
    bool cullFace;          // GL_CULL_FACE (WebGL culls filled triangles itself; lines are culled here)
    bool alphaTest;         // GL_ALPHA_TEST with the initial function GL_ALWAYS: passes every fragment
    GLenum frontMode;       // polygon mode of front faces: GL_FILL, GL_LINE or GL_POINT
    GLenum backMode;        // of back faces
    float pointSize;        // pixels
    GLenum textureEnvMode;  // GL_REPLACE or GL_MODULATE
    bool vertexArray;       // GL_VERTEX_ARRAY client state
    GLint vertexSize;       // 2 or 3 floats a vertex
    GLsizei vertexStride;   // bytes between vertices (0: packed)
    const void* vertexPointer;
    GLint unpackAlignment; // GL_UNPACK_ALIGNMENT of texture images, bytes
    bool skipDrawing;      // see webGlSkipDrawing
};

// The renderer's GL 1.1 state, one record for its files.
GlFixedState& webGlFixed();
// Sets the state a new GL context starts with, in webGlFixed() and in WebGL.
void webGlResetState();

// The current matrix of the stack in use, and the product projection * modelview.
GlMatrix& webGlCurrentMatrix();
GlMatrix webGlTransform();
void webGlMultiply(GlMatrix& m, const GlMatrix& right); // m = m * right

// The bound texture as the shader sees it: none when texturing is off or nothing usable is bound.
struct GlTextureUse {
    bool textured;
    bool clampToBorder;  // GL_CLAMP: the image is stored inside a one-texel border of transparent black
    float width, height; // of the image, texels
};
GlTextureUse webGlTextureInUse();

// Display lists while one is being compiled: the drawing commands are recorded instead of run.
bool webGlListCompiling();
void webGlListRecordBegin(GLenum mode);
void webGlListRecordVertex(float x, float y, float z);
void webGlListRecordColour(const float* rgba);
void webGlListRecordTexCoord(float s, float t);
void webGlListRecordEnd();

// The WebGL 2 calls the renderer makes (Emscripten's library has every GL call under this name too).
extern "C" {
void emscripten_glEnable(GLenum cap);
void emscripten_glDisable(GLenum cap);
void emscripten_glBlendFunc(GLenum source, GLenum destination);
void emscripten_glLineWidth(GLfloat width);
void emscripten_glClear(GLbitfield mask);
void emscripten_glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void emscripten_glClearDepthf(GLfloat depth);
void emscripten_glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void emscripten_glPixelStorei(GLenum name, GLint value);
void emscripten_glGetFloatv(GLenum name, GLfloat* values);
GLboolean emscripten_glIsEnabled(GLenum cap);
void emscripten_glGenTextures(GLsizei count, GLuint* names);
void emscripten_glBindTexture(GLenum target, GLuint name);
void emscripten_glTexParameteri(GLenum target, GLenum name, GLint value);
void emscripten_glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                             GLint border, GLenum format, GLenum type, const void* pixels);
void emscripten_glActiveTexture(GLenum unit);
GLuint emscripten_glCreateShader(GLenum type);
void emscripten_glShaderSource(GLuint shader, GLsizei count, const char* const* sources,
                               const GLint* lengths);
void emscripten_glCompileShader(GLuint shader);
void emscripten_glGetShaderiv(GLuint shader, GLenum name, GLint* value);
void emscripten_glGetShaderInfoLog(GLuint shader, GLsizei room, GLsizei* length, char* log);
GLuint emscripten_glCreateProgram();
void emscripten_glAttachShader(GLuint program, GLuint shader);
void emscripten_glBindAttribLocation(GLuint program, GLuint index, const char* name);
void emscripten_glLinkProgram(GLuint program);
void emscripten_glGetProgramiv(GLuint program, GLenum name, GLint* value);
void emscripten_glGetProgramInfoLog(GLuint program, GLsizei room, GLsizei* length, char* log);
void emscripten_glUseProgram(GLuint program);
GLint emscripten_glGetUniformLocation(GLuint program, const char* name);
void emscripten_glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values);
void emscripten_glUniform1f(GLint location, GLfloat value);
void emscripten_glUniform1i(GLint location, GLint value);
void emscripten_glUniform2f(GLint location, GLfloat x, GLfloat y);
void emscripten_glGenBuffers(GLsizei count, GLuint* names);
void emscripten_glBindBuffer(GLenum target, GLuint name);
void emscripten_glBufferData(GLenum target, intptr_t bytes, const void* data, GLenum usage);
void emscripten_glGenVertexArrays(GLsizei count, GLuint* names);
void emscripten_glBindVertexArray(GLuint name);
void emscripten_glEnableVertexAttribArray(GLuint index);
void emscripten_glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                      GLsizei stride, const void* offset);
void emscripten_glVertexAttrib4f(GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w);
void emscripten_glVertexAttrib2f(GLuint index, GLfloat x, GLfloat y);
void emscripten_glDrawArrays(GLenum mode, GLint first, GLsizei count);
void emscripten_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* offset);
}
