// Display lists over WebGL 2: a list compiled with GL_COMPILE records its drawing commands
// (glBegin and glEnd, vertices, whether given one by one or through glArrayElement and
// glDrawElements, colours and texture coordinates) into one fixed store, and glCallList gives
// them again. Client state (glEnableClientState, glVertexPointer) acts at once, as in GL; the show
// compiles nothing else into its lists.
#include "platform/web/WebGlState.h"

namespace {

enum class ListOpKind : uint8_t { begin, vertex, colour, texCoord, end };

struct ListOp {
    ListOpKind kind;
    GLenum mode;    // begin
    float value[4]; // vertex x, y, z; colour; texture s, t
};

struct ListRange {
    int32_t first; // index of the first op
    int32_t count; // ops
};

constexpr int32_t OpCapacity  = 1 << 16;
constexpr GLuint ListCapacity = 4096; // names 1 .. ListCapacity - 1

struct Lists {
    GLuint nextName;  // the next name glGenLists gives
    GLuint compiling; // the list being compiled, 0 when none
    int32_t first;    // its first op
    int32_t used;     // ops stored
    bool overflowed;  // the store ran out while compiling: the list stays empty
    ListOp ops[OpCapacity];
    ListRange ranges[ListCapacity]; // of each name
};

Lists lists = {1, 0, 0, 0, false, {}, {}};

void record(const ListOp& op) {
    if (lists.used == OpCapacity) {
        lists.overflowed = true;
        return;
    }
    lists.ops[lists.used++] = op;
}

} // namespace

bool webGlListCompiling() {
    return lists.compiling != 0;
}

void webGlListRecordBegin(GLenum mode) {
    record({ListOpKind::begin, mode, {}});
}

void webGlListRecordVertex(float x, float y, float z) {
    record({ListOpKind::vertex, 0, {x, y, z, 1.0f}});
}

void webGlListRecordColour(const float* rgba) {
    record({ListOpKind::colour, 0, {rgba[0], rgba[1], rgba[2], rgba[3]}});
}

void webGlListRecordTexCoord(float s, float t) {
    record({ListOpKind::texCoord, 0, {s, t, 0.0f, 1.0f}});
}

void webGlListRecordEnd() {
    record({ListOpKind::end, 0, {}});
}

GLuint glGenLists(GLsizei range) {
    if (range <= 0 || lists.nextName + static_cast<GLuint>(range) > ListCapacity) {
        return 0;
    }
    const GLuint first = lists.nextName;
    lists.nextName += static_cast<GLuint>(range);
    return first;
}

void glNewList(GLuint list, GLenum mode) {
    if (mode != GL_COMPILE || list == 0 || list >= lists.nextName || lists.compiling != 0) {
        return;
    }
    lists.compiling  = list;
    lists.first      = lists.used;
    lists.overflowed = false;
}

void glEndList() {
    if (lists.compiling == 0) {
        return;
    }
    if (lists.overflowed) {
        lists.used = lists.first;
    }
    lists.ranges[lists.compiling] = {lists.first, lists.used - lists.first};
    lists.compiling               = 0;
}

void glCallList(GLuint list) {
    if (list == 0 || list >= ListCapacity || lists.compiling != 0) {
        return;
    }
    const ListRange& range = lists.ranges[list];
    for (int32_t i = range.first; i < range.first + range.count; ++i) {
        const ListOp& op = lists.ops[i];
        switch (op.kind) {
        case ListOpKind::begin:
            glBegin(op.mode);
            break;
        case ListOpKind::vertex:
            glVertex3f(op.value[0], op.value[1], op.value[2]);
            break;
        case ListOpKind::colour:
            glColor4f(op.value[0], op.value[1], op.value[2], op.value[3]);
            break;
        case ListOpKind::texCoord:
            glTexCoord2f(op.value[0], op.value[1]);
            break;
        case ListOpKind::end:
            glEnd();
            break;
        }
    }
}
