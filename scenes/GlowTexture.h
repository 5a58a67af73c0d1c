// The glow texture: an RGB565 image record, the radial one-hue glow that fills it through a
// hue-saturation-value conversion, and its upload to an OpenGL texture on first bind.
#pragma once

#include <cstdint>

struct TextureImage {
    int32_t wrapMode; // 0: repeat in s and t; 1: clamp in s and t; other: wrap left at the defaults
    uint16_t*
        pixels;      // width * height texels, RGB565 (red in the top 5 bits), first row first; null: no image
    int32_t width;   // texels per row
    int32_t height;  // rows
    uint32_t glName; // OpenGL texture name; 0 until the texture is created
};

// Converts hue (degrees, not negative), saturation and value (0..1) to an RGB565 texel. Grey
// (saturation exactly 0) comes out at full scale, coloured texels at one eighth of it.
uint16_t hsvToRgb565(float hue, float saturation, float value);

// Fills width * height texels with a glow of one hue: value (1 - d / ((width + height) / 4))^3 at
// distance d from the middle texel, saturation 1 - value capped at saturationCap.
void makeGlowImage(uint16_t* pixels, int32_t width, int32_t height, float hue, float saturationCap);

// Creates the OpenGL texture from the record (linear filters, the record's wrap mode, GL_REPLACE
// texture environment) and keeps its name in glName. Needs a current GL context.
void uploadTextureImage(TextureImage& image);

// Makes the image the current 2D texture with texturing on, uploading it first if it has no
// texture yet. A null image, or one without pixels, turns 2D texturing off.
void bindTextureImage(TextureImage* image);
