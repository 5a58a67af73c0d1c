// SceneBlobs: the metaball isosurface with glowing sprites. Holds the blob simulation (kernel,
// fade, stamps, the catch-up of 0.05 s steps), the two layers' drawing and the scene kind.
#include "scenes/SceneBlobs.h"

#include <cmath>
#include <cstdlib>

#include "platform/gl/GlHeaders.h"

#include "geometry/Polygonize.h"
#include "scenes/SceneView.h"

// clang-format off
const BlobLayer BlobLayers[2] = {
    //  level   colour (red, green, blue, alpha)   style
    {   5.0f,  {0.4f, 0.6f, 0.5f, 0.05f},         BlobStyle::wire    },
    {  90.0f,  {0.5f, 0.9f, 0.3f, 0.06f},         BlobStyle::sprites },
};
// clang-format on

namespace {

constexpr int32_t FieldSize     = 32;     // samples along each axis of the field
constexpr int32_t KernelSize    = 8;      // samples along each axis of the stamp
constexpr int32_t GlowSize      = 256;    // texels along each side of the sprite texture
constexpr float GlowHue         = 340.0f; // degrees
constexpr float GlowSaturation  = 0.3f;   // saturation cap of the glow
constexpr float FadePerStep     = 0.4f;   // field units taken off every sample each step
constexpr double StepSeconds    = 0.05;   // simulated time of one step
constexpr float FieldCentre     = 16.0f;  // grid sample at the middle of the view
constexpr int32_t SpriteSpacing = 16;     // every sixteenth surface point carries a sprite

BlobScene scene = {};

void initBlobs(void*) {
    // Buffers are taken once; a repeated init only resets the state.
    if (scene.field == nullptr) {
        scene.field = createScalarGrid(FieldSize, FieldSize, FieldSize);
    }
    if (scene.kernel == nullptr) {
        scene.kernel = makeBallKernel(KernelSize);
    }
    if (scene.triangles == nullptr) {
        scene.triangles = static_cast<Point3*>(std::malloc(TriangleBufferBytes));
    }
    if (scene.glow.pixels == nullptr) {
        scene.glow.pixels = static_cast<uint16_t*>(std::malloc(GlowSize * GlowSize * sizeof(uint16_t)));
        if (scene.glow.pixels != nullptr) {
            makeGlowImage(scene.glow.pixels, GlowSize, GlowSize, GlowHue, GlowSaturation);
        }
    }
    scene.glow.wrapMode = 1;
    scene.glow.width    = GlowSize;
    scene.glow.height   = GlowSize;
    scene.glow.glName   = 0;
    if (scene.field != nullptr) {
        for (int32_t i = 0; i < FieldSize * FieldSize * FieldSize; ++i) {
            scene.field->values[i] = 0.0f;
        }
    }
    scene.triangleCount = 0;
    scene.lastStepTime  = 0.0;
    scene.spriteFrame   = 0;
}

void renderBlobs(const ScriptEntry&, const ShowTime& time) {
    // Without any one of its buffers the scene draws nothing: without the glow image the sprites
    // would come out as solid squares added at full strength.
    if (scene.field == nullptr || scene.kernel == nullptr || scene.triangles == nullptr ||
        scene.glow.pixels == nullptr) {
        return;
    }
    drawBlobLayer(scene, time, BlobLayers[0]);
    drawBlobLayer(scene, time, BlobLayers[1]);
}

// Where a blob's stamp goes, from 12 (1 +- ...) in single precision.
int32_t cell(float offset) {
    return static_cast<int32_t>(offset);
}

void drawWire(const BlobScene& blobs) {
    glTranslatef(-FieldCentre, -FieldCentre, -FieldCentre);
    glBegin(GL_TRIANGLES);
    const int32_t points = blobs.triangleCount * 3;
    for (int32_t i = 0; i < points; ++i) {
        glVertex3fv(&blobs.triangles[i].x);
    }
    glEnd();
}

void drawSprites(BlobScene& blobs) {
    // The eye's right and up directions in field coordinates: the first two rows of the
    // modelview's rotation.
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const Point3 r{m[0], m[4], m[8]};
    const Point3 u{m[1], m[5], m[9]};

    bindTextureImage(&blobs.glow);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    blobs.spriteFrame += 1;
    // The first n with (spriteFrame + n) mod 16 = 0, then every sixteenth point.
    const int32_t first  = (SpriteSpacing - blobs.spriteFrame % SpriteSpacing) % SpriteSpacing;
    const int32_t points = blobs.triangleCount * 3;
    glBegin(GL_QUADS);
    for (int32_t n = first; n < points; n += SpriteSpacing) {
        const Point3& p = blobs.triangles[n];
        const Point3 c{p.x - FieldCentre, p.y - FieldCentre, p.z - FieldCentre};
        glTexCoord2f(0.0f, 0.0f);
        glVertex3f(c.x - r.x - u.x, c.y - r.y - u.y, c.z - r.z - u.z);
        glTexCoord2f(1.0f, 0.0f);
        glVertex3f(c.x + r.x - u.x, c.y + r.y - u.y, c.z + r.z - u.z);
        glTexCoord2f(1.0f, 1.0f);
        glVertex3f(c.x + r.x + u.x, c.y + r.y + u.y, c.z + r.z + u.z);
        glTexCoord2f(0.0f, 1.0f);
        glVertex3f(c.x - r.x + u.x, c.y - r.y + u.y, c.z - r.z + u.z);
    }
    glEnd();
    bindTextureImage(nullptr);
}

} // namespace

const SceneKind SceneBlobs = {initBlobs, renderBlobs};

BlobScene& blobsState() {
    return scene;
}

// The blobs' angles run at rates in radians per second of show time, most of them one over a
// period in seconds (1/9 is 0.11111111, 1/4.1 is 10/41 = 0.24390244). Three rates are 1/2.1, 1/2.45
// and 1/2.62 rounded to seven digits, each one float step from the nearest float of the ratio, and
// stay written as those seven digits.
void stepBlobs(ScalarGrid& field, const ScalarGrid& kernel, float t, int32_t order, int32_t row) {
    fadeGrid(field, FadePerStep);
    {
        const float alpha = (1.0f / 9.0f) * t + 23.0f, beta = (1.0f / 8.0f) * t + 1.0f;
        const float gamma = (10.0f / 41.0f) * t + 53.0f, delta = (2.0f / 11.0f) * t + 2.0f;
        const float sinGamma = std::sin(gamma);
        addGridAt(field, kernel, cell(12.0f * (1.0f - sinGamma * std::cos(beta))),
                  cell(12.0f * (1.0f - sinGamma * std::sin(alpha))), cell(12.0f * (1.0f + std::cos(delta))));
    }
    if (order >= 6) {
        const float alpha = 0.4761905f * t + 4.0f; // 1/2.1
        float beta, gamma, delta;
        if (row >= 30 && order >= 7) {
            beta  = (2.0f / 15.0f) * t + 325.0f;
            gamma = (1.0f / 9.0f) * t + 353.0f;
            delta = (5.0f / 64.0f) * t + 32.0f;
        } else {
            beta  = (2.0f / 5.0f) * t - 325.0f;
            gamma = 0.40816325f * t + 353.0f; // 1/2.45
            delta = (5.0f / 12.0f) * t - 32.0f;
        }
        const float sinGamma = std::sin(gamma);
        const float x        = 12.0f * (1.0f - sinGamma * std::cos(beta));
        const float y        = 12.0f * (1.0f + sinGamma * std::sin(alpha));
        const float z        = 12.0f * (1.0f - std::cos(delta));
        addGridAt(field, kernel, cell(x), cell(y), cell(z));
        addGridAt(field, kernel, cell(24.0f - x), cell(24.0f - y), cell(24.0f - z));
    }
    if (order >= 7) {
        const float alpha = (25.0f / 64.0f) * t + 42.0f, beta = (2.0f / 5.0f) * t + 67.0f;
        const float gamma = (1.0f / 4.0f) * t + 7.0f, delta = 0.38167942f * t + 35.0f; // delta: 1/2.62
        const float sinGamma = std::sin(gamma);
        addGridAt(field, kernel, cell(12.0f * (1.0f - sinGamma * std::cos(beta))),
                  cell(12.0f * (1.0f + std::cos(delta))), cell(12.0f * (1.0f + sinGamma * std::sin(alpha))));
    }
}

int32_t catchUpBlobs(BlobScene& blobs, const ShowTime& time) {
    if (blobs.lastStepTime == 0.0) {
        blobs.lastStepTime = time.seconds;
    }
    int32_t steps = 0;
    for (double t = blobs.lastStepTime; t < time.seconds; t += StepSeconds) {
        stepBlobs(*blobs.field, *blobs.kernel, static_cast<float>(t), time.order, time.row);
        ++steps;
    }
    return steps;
}

void drawBlobLayer(BlobScene& blobs, const ShowTime& time, const BlobLayer& layer) {
    catchUpBlobs(blobs, time);
    blobs.triangleCount =
        polygonize(blobs.field->values, layer.level, blobs.triangles, TriangleBufferCapacity);

    loadPerspectiveView(90.0, 0.01, 200.0);
    glTranslatef(0.0f, 0.0f, -1.0f);

    // Darken the whole picture by a tenth: a black quad one unit in front of the eye.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    drawBlackQuad(0.1f, 0.0f);

    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glLineWidth(scenePixels(1.0f));
    glTranslatef(0.0f, 0.0f, -15.0f);
    glRotatef(static_cast<float>(10.0 * time.seconds), 0.7f, 1.0f, 0.3f);
    glDisable(GL_CULL_FACE);
    glColor4f(layer.colour.red, layer.colour.green, layer.colour.blue, layer.colour.alpha);
    if (layer.style == BlobStyle::wire) {
        drawWire(blobs);
    } else {
        drawSprites(blobs);
    }

    blobs.lastStepTime = time.seconds;
}
