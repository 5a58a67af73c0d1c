// What the tests of the picture and the headless context draw and read: the picture as it stands,
// and a frame whose top half is red over a blue clear (which way up a reading is shows at once).
#pragma once

#include "platform/gl/GlHeaders.h"
#include "platform/gl/PictureFramebuffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The picture, RGBA, top row first.
inline std::vector<uint8_t> readPicture() {
    std::vector<uint8_t> rgba(static_cast<size_t>(pictureWidth()) * pictureHeight() * 4);
    pictureReadPixels(rgba.data());
    return rgba;
}

// Identity matrices, no depth test, no blending.
inline void identityView() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

inline void drawRedTopHalf() {
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    identityView();
    glColor3f(1.0f, 0.0f, 0.0f);
    glRectf(-1.0f, 0.0f, 1.0f, 1.0f);
}
