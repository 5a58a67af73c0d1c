// Writing pictures as PNG files: the headless picture as it stands, and any RGBA pixels, for the
// capture tool and the tests.
#pragma once

#include <cstdint>

// Writes the picture as an RGB PNG file; false when the file cannot be written, with errno saying why.
bool headlessWritePng(const char* path);
// Writes width x height RGBA pixels (top row first, or bottom row first when bottomUp) as an RGB
// PNG file; false when it cannot be written, with errno saying why. Fast: zlib level 1 and the Sub filter
// alone, three to six times quicker than the defaults for files about 5% larger. Needs no GL context, so any
// thread may call it.
bool writeRgbaPng(const char* path, const uint8_t* rgba, int32_t width, int32_t height, bool bottomUp,
                  bool fast);
