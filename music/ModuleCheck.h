// The loader's checks of a song image: everything the player can reach from the played orders lies
// inside the image and is well formed, so that playing it reads nothing outside.
#pragma once

#include <cstdint>

// Returns null when the image can be played, else a sentence naming the first check that failed.
// Reads only the image's imageSize bytes and changes nothing.
const char* CheckModuleImage(const uint8_t* image, uint32_t imageSize);
