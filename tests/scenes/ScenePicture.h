// What the scene tests share about the picture: starting a frame as the show's clear entry does,
// reading the headless context's picture back, and the GL switches a scene leaves set.
#pragma once

#include "platform/gl/GlHeaders.h"

#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/headless/HeadlessContext.h"
#include "runtime/ShowTypes.h"
#include "scenes/SceneClear.h"

// Clears the picture to the show's dark violet background, as its clear entry does every frame.
inline void clearAsTheShowDoes() {
    const ScriptEntry clear = {&SceneClear, 1, 0, 7, 0, nullptr};
    SceneClear.render(clear, ShowTime{1, 0, 0.0});
}

// The 640 x 480 picture as RGBA bytes, top row first.
inline std::vector<uint8_t> readPicture() {
    std::vector<uint8_t> rgba(static_cast<size_t>(HeadlessWidth) * HeadlessHeight * 4);
    pictureReadPixels(rgba.data());
    return rgba;
}

// The GL switches that a scene leaves for the entries drawn after it.
struct GlSwitches {
    bool blend, depthTest, cullFace, texture2D;
    bool operator==(const GlSwitches&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const GlSwitches& s) {
    return out << "blend " << s.blend << ", depth test " << s.depthTest << ", culling " << s.cullFace
               << ", texturing " << s.texture2D;
}

inline GlSwitches glSwitchesNow() {
    return {glIsEnabled(GL_BLEND) == GL_TRUE, glIsEnabled(GL_DEPTH_TEST) == GL_TRUE,
            glIsEnabled(GL_CULL_FACE) == GL_TRUE, glIsEnabled(GL_TEXTURE_2D) == GL_TRUE};
}

// Where the vertex array points, or null while it is switched off.
inline const void* vertexArrayNow() {
    if (glIsEnabled(GL_VERTEX_ARRAY) != GL_TRUE)
        return nullptr;
    void* pointer = nullptr;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
    return pointer;
}
