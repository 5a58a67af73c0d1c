// The song held in the program: a QXM module image, decoded in place by the player's load.
#pragma once

#include <cstdint>

extern uint8_t SongImage[];
extern const uint32_t SongImageSize;
