// SceneWords: writes a line of glyph cells 15 units in front of a camera folded into the projection,
// each glyph a display list built from the glyph set, riding a sine wave of its x position; then
// advances the line's scroll and wave by the show seconds since the record's previous frame.
#include "scenes/SceneWords.h"

#include "platform/gl/GlHeaders.h"
#include <cmath>
#include <cstring>

#include "data/GlyphSet.h"
#include "scenes/SceneView.h"

uint32_t GlyphTable[256];

namespace {

constexpr double FieldOfView = 70;   // degrees, vertical
constexpr double NearPlane   = 0.01; // eye units
constexpr double FarPlane    = 50;   // eye units
constexpr float LineDistance = 15;   // eye units in front of the camera

// Compiles one display list per glyph record with triangles, walking the index stream code by code.
// A record whose list cannot be had keeps entry 0; the walk goes on either way.
void buildGlyphTable() {
    std::memset(GlyphTable, 0, sizeof GlyphTable);
    const uint16_t* record = GlyphSet.indexStream;
    for (int code = GlyphFirstCode; code <= GlyphLastCode; ++code) {
        const int triangles = record[0];
        if (triangles > 0) {
            const GLuint list = glGenLists(1);
            if (list != 0) {
                glNewList(list, GL_COMPILE);
                glEnableClientState(GL_VERTEX_ARRAY);
                glVertexPointer(2, GL_FLOAT, 0, GlyphSet.vertices);
                glDrawElements(GL_TRIANGLES, 3 * triangles, GL_UNSIGNED_SHORT, record + 1);
                glEndList();
                GlyphTable[code] = list;
            }
        }
        record += 1 + 3 * triangles;
    }
}

void initWords(void* params) {
    buildGlyphTable();
    if (params == nullptr)
        return;
    WordParams& p = *static_cast<WordParams*>(params);
    p.tapeLength  = static_cast<int32_t>(std::strlen(p.text)) + 1;
}

void renderWords(const ScriptEntry& entry, const ShowTime& time) {
    WordParams& p = *static_cast<WordParams*>(entry.params);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(FieldOfView, SceneAspect, NearPlane, FarPlane);
    glRotatef(p.cameraRotationX, 1, 0, 0);
    glRotatef(p.cameraRotationY, 0, 1, 0);
    glRotatef(p.cameraRotationZ, 0, 0, 1);
    glTranslatef(p.cameraOffsetX, p.cameraOffsetY, p.cameraOffsetZ);
    glMatrixMode(GL_MODELVIEW);

    glEnable(GL_BLEND);
    if (p.depthTest != 0)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(p.color->red, p.color->green, p.color->blue, p.color->alpha);

    for (int i = 0; i < p.glyphCount; ++i) {
        glLoadIdentity();
        const float x = static_cast<float>(i) * p.spacing + p.offset;
        const float a = x * p.waveFrequency + p.phase;
        const float s = std::sin(a);
        glTranslatef(x, s * p.waveHeight, s * p.waveDepth - LineDistance);
        glScalef(p.scale, p.scale, p.scale);
        glCallList(GlyphTable[static_cast<unsigned char>(p.window[i])]);
    }

    // Advance. The step test looks one slide d ahead, so a step never overshoots by a whole frame;
    // the part of a step left over at the snap back to offset 0 is dropped.
    const float e = static_cast<float>(time.seconds - p.lastSeconds);
    const float d = p.scrollSpeed * p.spacing * e;
    p.offset      = p.offset - d;
    p.phase       = p.phase + e * p.phaseRate;
    if (p.offset - d <= -p.spacing) {
        p.position = p.position + 1;
        p.offset   = 0;
        refillWindow(p.position, p.glyphCount, p.window, p);
    }
    p.lastSeconds = time.seconds;
}

} // namespace

void refillWindow(int32_t position, int32_t n, char* window, const WordParams& params) {
    for (int32_t i = 0; i < n; ++i)
        window[i] = params.text[(position + i) % params.tapeLength];
}

const SceneKind SceneWords = {initWords, renderWords};
