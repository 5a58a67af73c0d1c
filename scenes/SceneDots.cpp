// SceneDots: the dot flower under its veil (show script entry 46, orders 15 and 16). A translucent black
// quad darkens what earlier frames and entries left, then the flower's sample points are added on top.
#include "scenes/SceneDots.h"

#include "platform/gl/GlHeaders.h"

#include <cmath>

#include "data/FlowerModel.h"
#include "scenes/SceneView.h"

namespace {

DotsScene dots = {{}, false, DotsStartKick};

void initDots(void*) {
    // The chains are the same on every call; a repeated init keeps the ones it has.
    if (!dots.faceChainsBuilt) {
        sampleFlower(dots.faceChains);
        dots.faceChainsBuilt = true;
    }
}

void renderDots(const ScriptEntry&, const ShowTime& time) {
    loadPerspectiveView(60.0, static_cast<double>(0.01f), 200.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The depth test is left as the entries before this one leave it: the ring entries drawn before it
    // in every frame turn it off, so the veil, at eye distance 1, writes no depth that would hide the
    // points.
    drawBlackQuad(0.3f, -1.0f);

    const float turn = static_cast<float>(std::sin(static_cast<double>(static_cast<float>(time.seconds))));
    const float sway = static_cast<float>(std::sin(static_cast<double>(turn)));
    const float lift = applyKick(dots.kick, time.row, time.seconds, sway);
    glTranslatef(0.0f, lift, sway - 12.0f);
    glTranslatef(0.0f, -1.0f, 0.0f);
    glRotatef(turn * 50.0f, 0.0f, 1.0f, 0.3f);
    glRotatef(20.0f, 0.3f, 0.0f, 1.0f);
    glTranslatef(-FlowerCentreX, 0.0f, 0.0f);

    glBlendFunc(GL_ONE, GL_ONE);
    glColor3f(0.03f, 0.03f, 0.05f);
    glPointSize(scenePixels(3.0f));
    glEnable(GL_DEPTH_TEST);
    for (const SampleLevel* chain : dots.faceChains) {
        if (chain == nullptr) {
            continue;
        }
        glBegin(GL_POINTS);
        forEachDrawnPoint(chain, [](float x, float y, float z) { glVertex3f(x, y, z); });
        glEnd();
    }
}

} // namespace

const SceneKind SceneDots = {initDots, renderDots};

double hashNoise(int32_t x) {
    const uint32_t u = static_cast<uint32_t>(x);
    const uint32_t y = u ^ (u << 13);
    const uint32_t h = (y * (y * y * 15731u + 789221u) - 771171059u) & 0x7fffffffu;
    return 1.0 - static_cast<double>(h) * 4.656612873077393e-10; // 2^-31
}

float applyKick(float& kickNow, int32_t row, double seconds, float sway) {
    if (hashNoise(row) > 0.5) {
        // Seconds truncated toward zero, taken modulo 2^32 into the noise's 32-bit argument.
        const int32_t second = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(seconds)));
        kickNow              = static_cast<float>((hashNoise(second) - 1.0) * 40.0);
    }
    if (kickNow > 0.5f) {
        const float lift =
            static_cast<float>(hashNoise(static_cast<int32_t>(sway)) * static_cast<double>(kickNow));
        kickNow = kickNow * (1.0f / 3.0f);
        return lift;
    }
    return 0.0f;
}

DotsScene& dotsState() {
    return dots;
}

float dotsKick() {
    return dots.kick;
}

void sampleFlower(SampleLevel* chains[]) {
    for (int32_t k = 0; k < FlowerFaceCount; ++k) {
        const uint16_t* face = FlowerModel.faces[k];
        chains[k]            = sampleTriangle(FlowerModel.vertices[face[0]], FlowerModel.vertices[face[1]],
                                              FlowerModel.vertices[face[2]], DotsThreshold);
    }
}
