// SceneMesh: draws a MeshParams record's mesh flat-coloured with its own projection and transform,
// then advances every drifting value by its rate times the seconds since the record's last frame,
// so that what a frame draws is a function of the show time of the frame before.
#include "scenes/SceneMesh.h"

#include "scenes/SceneInitNothing.h"
#include "scenes/SceneView.h"

#include "platform/gl/GlHeaders.h"

namespace {

void drawMesh(const MeshParams& p) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(p.fieldOfView, SceneAspect, p.nearDistance, p.farDistance);
    glDisable(GL_TEXTURE_2D);
    if (p.noCulling)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    if (p.depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    if (p.blend)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(p.scaleX, p.scaleY, p.scaleZ);
    glRotatef(p.rotationX, 1.0f, 0.0f, 0.0f);
    glRotatef(p.rotationY, 0.0f, 1.0f, 0.0f);
    glRotatef(p.rotationZ, 0.0f, 0.0f, 1.0f);
    glTranslatef(p.positionX, p.positionY, p.positionZ);
    glColor4f(p.color.red, p.color.green, p.color.blue, p.color.alpha);

    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, p.vertices);
    const GLsizei indexCount = 3 * static_cast<GLsizei>(p.triangleCount);
    if (p.indexKind == MeshIndexBytes) {
        const uint8_t* indices = static_cast<const uint8_t*>(p.indices);
        glBegin(GL_TRIANGLES);
        for (GLsizei i = 0; i < indexCount; ++i)
            glArrayElement(indices[i]);
        glEnd();
    } else {
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, p.indices);
    }
}

// Every drifting value with its rate; the position rates are stored x, z, y.
struct MeshDrift {
    float MeshParams::*value;
    float MeshParams::*rate;
};

constexpr MeshDrift MeshDrifts[] = {
    {&MeshParams::fieldOfView, &MeshParams::fieldOfViewRate},
    {&MeshParams::farDistance, &MeshParams::farRate},
    {&MeshParams::nearDistance, &MeshParams::nearRate},
    {&MeshParams::positionX, &MeshParams::positionRateX},
    {&MeshParams::positionZ, &MeshParams::positionRateZ},
    {&MeshParams::positionY, &MeshParams::positionRateY},
    {&MeshParams::rotationX, &MeshParams::rotationRateX},
    {&MeshParams::rotationY, &MeshParams::rotationRateY},
    {&MeshParams::rotationZ, &MeshParams::rotationRateZ},
    {&MeshParams::scaleX, &MeshParams::scaleRateX},
    {&MeshParams::scaleY, &MeshParams::scaleRateY},
    {&MeshParams::scaleZ, &MeshParams::scaleRateZ},
};

// Adds rate * seconds since the record's last frame to every drifting value.
void advanceMesh(MeshParams& p, double seconds) {
    const float e = static_cast<float>(seconds - p.lastSeconds);
    for (const MeshDrift& d : MeshDrifts)
        p.*d.value += e * p.*d.rate;
    p.lastSeconds = seconds;
}

void renderMesh(const ScriptEntry& entry, const ShowTime& time) {
    MeshParams& p = *static_cast<MeshParams*>(entry.params);
    drawMesh(p);
    advanceMesh(p, time.seconds);
}

} // namespace

const SceneKind SceneMesh = {sceneInitNothing, renderMesh};
