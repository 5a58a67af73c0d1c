// Placeholder until the song lands: an image without the song magic, so nothing plays.
#include "data/SongImage.h"

uint8_t SongImage[4] = {0, 0, 0, 0};
const uint32_t SongImageSize = sizeof SongImage;
