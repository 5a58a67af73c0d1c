// The glow texture: hue-saturation-value to RGB565, the radial glow image of the blob scene's
// sprites, and the lazy creation and binding of its OpenGL texture.
#include "scenes/GlowTexture.h"

#include <cmath>

#include "platform/gl/GlHeaders.h"

#ifndef GL_UNSIGNED_SHORT_5_6_5 // OpenGL 1.2, absent from 1.1-only headers
#define GL_UNSIGNED_SHORT_5_6_5 0x8363
#endif

uint16_t hsvToRgb565(float hue, float saturation, float value) {
    while (hue >= 360.0f) {
        hue -= 360.0f;
    }
    if (saturation == 0.0f) {
        const auto red   = static_cast<uint32_t>(31.0f * value);
        const auto green = static_cast<uint32_t>(63.0f * value);
        const auto blue  = static_cast<uint32_t>(31.0f * value);
        return static_cast<uint16_t>(red * 2048 + green * 32 + blue);
    }
    const float h  = hue * (1.0f / 60.0f); // sectors of 60 degrees
    int32_t sector = static_cast<int32_t>(h);
    // The fraction is taken before the sector is wrapped, so it stays the position inside the
    // sector. Hue 340 gives h = 5.667, sector 5 and f = 0.667; at saturation 0.3, p is 0.7 and q
    // is 0.8 of value, so row 5 yields (1, 0.7, 0.8) times value.
    const float f  = h - static_cast<float>(sector);
    const float p  = value * (1.0f - saturation);
    const float q  = value * (1.0f - saturation * f);
    const float t  = value * (1.0f - saturation * (1.0f - f));
    // A hue a hair below 360 may round up to sector 6, which is sector 0 at f = 0: the same colour.
    sector = ((sector % 6) + 6) % 6;
    // clang-format off
    const float sectors[6][3] = {
        // red    green  blue
        {value,  t,     p    },  // 0
        {q,      value, p    },  // 1
        {p,      value, t    },  // 2
        {p,      q,     value},  // 3
        {t,      p,     value},  // 4
        {value,  p,     q    },  // 5
    };
    // clang-format on
    const auto red   = static_cast<uint32_t>(sectors[sector][0] * 0.125f * 31.0f);
    const auto green = static_cast<uint32_t>(sectors[sector][1] * 0.125f * 63.0f);
    const auto blue  = static_cast<uint32_t>(sectors[sector][2] * 0.125f * 31.0f);
    return static_cast<uint16_t>(red * 2048 + green * 32 + blue);
}

void makeGlowImage(uint16_t* pixels, int32_t width, int32_t height, float hue, float saturationCap) {
    const float radius = static_cast<float>(width + height) * 0.25f;
    for (int32_t i = 0; i < height; ++i) {
        for (int32_t j = 0; j < width; ++j) {
            const int32_t di = i - height / 2;
            const int32_t dj = j - width / 2;
            const float d    = std::sqrt(static_cast<float>(di * di + dj * dj));
            float e          = 1.0f - d / radius;
            // Corners lie beyond the radius (about 181 against 128 in a 256 x 256 image). Left
            // negative, e would give a negative value, whose conversion to unsigned is undefined.
            if (e < 0.0f) {
                e = 0.0f;
            }
            const float v         = e * e * e;
            // Halfway out e is 0.5, so value is 0.125 and saturation 0.875 before the cap. In the
            // middle texel value is 1 and saturation exactly 0, which takes the grey branch.
            const float s         = 1.0f - v < saturationCap ? 1.0f - v : saturationCap;
            pixels[i * width + j] = hsvToRgb565(hue, s, v);
        }
    }
}

void uploadTextureImage(TextureImage& image) {
    GLuint name = 0;
    glGenTextures(1, &name);
    image.glName = name;
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_2D, image.glName);
    // The environment mode belongs to the texture unit, not to the texture object, so it outlasts
    // the unbinding at the end.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // Only level 0 is uploaded; the default minifying filter expects mipmaps, and without them the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Rows are packed without padding; the default alignment of 4 would misread images with an odd
    // width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (image.wrapMode == 0) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    } else if (image.wrapMode == 1) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                 image.pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void bindTextureImage(TextureImage* image) {
    if (image == nullptr || image->pixels == nullptr) {
        glDisable(GL_TEXTURE_2D);
        return;
    }
    // The upload waits for the first bind, so the pixels must stay valid until then. It ends with
    // texture 0 bound, which is why the bind below is needed even straight after it.
    if (image->glName == 0) {
        uploadTextureImage(*image);
    }
    glBindTexture(GL_TEXTURE_2D, image->glName);
    glEnable(GL_TEXTURE_2D);
}
