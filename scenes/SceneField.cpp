// SceneField: the spinning hyperboloid wireframe. Its field is polygonized at the first render;
// every render turns it by the speed that the previous render's song position left and sends
// its 42,336 points to OpenGL as faint triangle outlines.
#include "scenes/SceneField.h"

#include <cstdlib>

#include "platform/gl/GlHeaders.h"

#include "geometry/Polygonize.h"
#include "scenes/SceneView.h"

namespace {

constexpr float FieldLevel     = 40.0f;  // isosurface level, field units
constexpr float StartSpinSpeed = -14.0f; // degrees per second
constexpr float FieldCentre    = 16.0f;  // grid sample at the spin's middle

FieldScene scene = {};

void initField(void*) {
    // Buffers are taken once; a repeated init only resets the state.
    if (scene.field == nullptr) {
        scene.field = static_cast<float*>(std::malloc(PolygonizeSampleCount * sizeof(float)));
    }
    if (scene.triangles == nullptr) {
        scene.triangles = static_cast<Point3*>(std::malloc(TriangleBufferBytes));
    }
    scene.triangleCount = 0;
    scene.spinAngle     = 0.0f;
    scene.spinSpeed     = StartSpinSpeed;
    scene.lastSeconds   = 0.0f;
}

void renderField(const ScriptEntry&, const ShowTime& time) {
    if (scene.field == nullptr || scene.triangles == nullptr) {
        return; // no buffers: the scene draws nothing
    }
    if (scene.triangleCount == 0) {
        fillHyperboloidField(scene.field);
        scene.triangleCount = polygonize(scene.field, FieldLevel, scene.triangles, TriangleBufferCapacity);
    }
    scene.spinAngle =
        static_cast<float>(scene.spinAngle + scene.spinSpeed * (scene.lastSeconds - time.seconds));
    scene.spinSpeed   = applySpinRules(scene.spinSpeed, time.order, time.row);
    scene.lastSeconds = static_cast<float>(time.seconds);

    loadPerspectiveView(90.0, 0.01, 200.0);
    glTranslatef(10.0f, -10.0f, -16.0f);
    glRotatef(scene.spinAngle, 0.0f, 1.0f, 0.3f);

    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glLineWidth(scenePixels(1.0f));
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    glColor4f(0.7f, 0.9f, 1.0f, 0.08f);
    glBegin(GL_TRIANGLES);
    const int32_t points = scene.triangleCount * 3;
    for (int32_t i = 0; i < points; ++i) {
        const Point3& p = scene.triangles[i];
        glVertex3f(p.x - FieldCentre, p.y - FieldCentre, p.z - FieldCentre);
    }
    glEnd();
}

} // namespace

const SceneKind SceneField = {initField, renderField};

FieldScene& fieldState() {
    return scene;
}

void fillHyperboloidField(float* values) {
    for (int32_t z = 0; z < PolygonizeGridSize; ++z) {
        for (int32_t y = 0; y < PolygonizeGridSize; ++y) {
            for (int32_t x = 0; x < PolygonizeGridSize; ++x) {
                const int32_t dx = 2 * (x - 16), dy = 2 * (y - 16), dz = 2 * (z - 16);
                values[x + PolygonizeGridSize * (y + PolygonizeGridSize * z)] =
                    static_cast<float>(dx * dx + 2 * dz * dy);
            }
        }
    }
}

float applySpinRules(float spinSpeed, int32_t order, int32_t row) {
    // 1: the fast spin at the end of order 6; 2: it brakes by 150 every render after row 58.
    if (order == 6 && row == 58) {
        spinSpeed = 1770.0f;
    }
    if (order == 6 && row >= 59) {
        spinSpeed -= 150.0f;
    }
    // 3: the steady spin from order 7.
    if (order >= 7) {
        spinSpeed = 48.0f;
    }
    // 4 and 5: short reversals in orders 9 and 8.
    if (order == 9 && row >= 38 && row <= 41) {
        spinSpeed -= static_cast<float>((row - 38) * 130);
    }
    if (order == 8 && row >= 29 && row <= 32) {
        spinSpeed -= static_cast<float>((row - 28) * 175);
    }
    // 6: from order 11 the direction changes every 16 rows.
    if (order >= 11) {
        spinSpeed = (row <= 16 || (row >= 33 && row <= 48)) ? 128.0f : -128.0f;
    }
    return spinSpeed;
}
