// SceneRings: draws a RingParams record's rings of the ring shape under a turned orthographic view,
// the turn advancing by the record's spin rate every frame, then flips the spin at the record's
// events (each fires once, for all records sharing the fired flags).
#include "scenes/SceneRings.h"

#include <cmath>

#include "platform/gl/GlHeaders.h"

#include "data/RingShape.h"
#include "scenes/SceneInitNothing.h"

namespace {

// Both are written to seven digits, so that neither is the nearest float of its formula.
constexpr float FullTurn     = 6.283184f;  // 2 pi radians to 7 digits: 6.283184051513672 as a float
constexpr float ShapeDegrees = -57.29579f; // -180 / pi degrees a radian to 7 digits: -57.29579162597656

void drawRings(RingParams& p) {
    const float radiusStep = (p.outerRadius - p.innerRadius) / p.ringCount;

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 20.0, 0.0, 20.0, -1.0, 501.0);
    p.angle = p.angle + p.spinRate;
    glRotatef(p.angle, 0.0f, 0.0f, 1.0f);

    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, p.alpha);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, RingShapeVertices);

    float shapes = p.shapesFirst;
    float phase  = 0.0f;
    float radius = p.innerRadius;
    for (float k = 0.0f; k < p.ringCount; k += 1.0f) {
        const float angleStep = FullTurn / shapes;
        float theta           = phase;
        const int32_t count   = static_cast<int32_t>(shapes);
        for (int32_t j = 0; j < count; ++j) {
            const float x = std::sin(theta) * radius;
            const float y = std::cos(theta) * radius;
            glLoadIdentity();
            glTranslatef(x, y, 0.0f);
            glRotatef(theta * ShapeDegrees, 0.0f, 0.0f, 1.0f);
            glDrawElements(GL_TRIANGLES, 3 * RingShapeTriangleCount, GL_UNSIGNED_BYTE, RingShapeIndices);
            theta = theta + angleStep;
        }
        radius = radius + radiusStep;
        shapes = shapes + p.shapesStep;
        phase  = phase + p.phaseStep;
    }
}

// Flips the spin at every event not yet fired that names exactly this frame's position.
void fireEvents(RingParams& p, const ShowTime& time) {
    for (int32_t i = 0; i < p.eventCount; ++i)
        if (p.fired[i] == 0 && p.events[i].order == time.order && p.events[i].row == time.row) {
            p.spinRate = -p.spinRate;
            p.fired[i] = 1;
        }
}

void renderRings(const ScriptEntry& entry, const ShowTime& time) {
    RingParams& p = *static_cast<RingParams*>(entry.params);
    drawRings(p);
    fireEvents(p, time);
}

} // namespace

const SceneKind SceneRings = {sceneInitNothing, renderRings};
