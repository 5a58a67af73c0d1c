// The picture size a person asks for: "WIDTHxHEIGHT" of the show's 4:3 shape, for the capture
// tool's --size and the show's QELV_PICTURE setting (which also takes "native": as high as the
// display, multisampled).
#pragma once

#include <cstdint>

struct PictureSetting {
    int32_t width   = 640; // pixels
    int32_t height  = 480; // pixels
    int32_t samples = 1;   // a pixel: 1 for the plain picture, more for a multisampled one
};

inline constexpr int32_t PictureMostPixels   = 16384; // largest width or height taken
inline constexpr int32_t PictureSharpSamples = 4;     // samples of a picture asked for by size

// Why a setting was refused, as text: the words and the setting quoted, cut short where a setting
// is too long to quote whole.
struct PictureRefusal {
    char text[160];
};

// Parses "WIDTHxHEIGHT" (decimal, 4:3, each 4 to PictureMostPixels); false with the reason in
// refusal.
bool parsePictureSize(const char* text, int32_t* width, int32_t* height, PictureRefusal* refusal);
// The picture for the show's QELV_PICTURE value: null or empty gives the plain 640x480 picture;
// "native" the largest 4:3 picture as high as displayHeight, multisampled; "WIDTHxHEIGHT" that
// size, multisampled. False with the reason in refusal (the setting then stays the plain 640x480).
bool parsePictureSetting(const char* text, int32_t displayHeight, PictureSetting* setting,
                         PictureRefusal* refusal);
