// What the scene tests share about the picture: starting a frame as the show's clear entry does,
// and reading the headless context's picture back.
#pragma once

#include <cstdint>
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
    headlessReadPixels(rgba.data());
    return rgba;
}
