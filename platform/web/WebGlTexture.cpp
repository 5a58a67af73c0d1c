// Textures over WebGL 2: texture objects with their filters and wrap modes, the texture
// environment, and images given as RGB565 (the show's glow), RGB or RGBA bytes, stored as RGBA8.
// WebGL has no GL_CLAMP: such an image is stored inside a one-texel border of transparent black,
// which the shader samples as GL samples its border colour.
#include "platform/web/WebGlState.h"

#include <cstdlib>

namespace {

constexpr GLuint TextureCapacity = 64; // names WebGL gives count up from 1; the show makes one

struct TextureRecord {
    bool clampS, clampT; // GL_CLAMP asked for
    bool bordered;       // the image was stored inside a border
    bool defined;        // an image was given
    int32_t width;       // of the image, texels
    int32_t height;
};

struct Textures {
    GLuint bound; // GL_TEXTURE_2D
    TextureRecord records[TextureCapacity];
};

Textures textures = {};

TextureRecord* recordOf(GLuint name) {
    return name != 0 && name < TextureCapacity ? &textures.records[name] : nullptr;
}

// The 8-bit value of a channel of bits bits, as GL widens it (value / max, rounded).
uint8_t widen(uint32_t value, uint32_t bits) {
    const uint32_t top = (1u << bits) - 1;
    return static_cast<uint8_t>((value * 255 + top / 2) / top);
}

// One texel of the source as RGBA8.
void texelAt(const uint8_t* row, int32_t x, GLenum format, GLenum type, uint8_t* out) {
    if (type == GL_UNSIGNED_SHORT_5_6_5) {
        const uint16_t texel = static_cast<uint16_t>(row[2 * x] | row[2 * x + 1] << 8);
        out[0]               = widen(texel >> 11, 5);
        out[1]               = widen(texel >> 5 & 63, 6);
        out[2]               = widen(texel & 31, 5);
        out[3]               = 255;
        return;
    }
    const int32_t channels = format == GL_RGBA ? 4 : 3;
    for (int32_t c = 0; c < 3; ++c) {
        out[c] = row[channels * x + c];
    }
    out[3] = channels == 4 ? row[channels * x + 3] : 255;
}

} // namespace

GlTextureUse webGlTextureInUse() {
    GlFixedState& fixed         = webGlFixed();
    const TextureRecord* record = recordOf(textures.bound);
    if (!fixed.texture2d || record == nullptr || !record->defined) {
        return {false, false, 1.0f, 1.0f};
    }
    return {true, record->bordered, static_cast<float>(record->width), static_cast<float>(record->height)};
}

void glGenTextures(GLsizei count, GLuint* names) {
    emscripten_glGenTextures(count, names);
    for (GLsizei i = 0; i < count; ++i) {
        if (TextureRecord* record = recordOf(names[i])) {
            *record = {};
        }
    }
}

void glBindTexture(GLenum target, GLuint name) {
    if (target == GL_TEXTURE_2D) {
        textures.bound = name;
        emscripten_glBindTexture(target, name);
    }
}

void glTexParameteri(GLenum target, GLenum name, GLint value) {
    TextureRecord* record = recordOf(textures.bound);
    if (target != GL_TEXTURE_2D || record == nullptr) {
        return;
    }
    if (name == GL_TEXTURE_WRAP_S || name == GL_TEXTURE_WRAP_T) {
        const bool clamp                                              = value == GL_CLAMP;
        (name == GL_TEXTURE_WRAP_S ? record->clampS : record->clampT) = clamp;
        emscripten_glTexParameteri(target, name, clamp ? GL_CLAMP_TO_EDGE : value);
        return;
    }
    emscripten_glTexParameteri(target, name, value);
}

void glTexEnvi(GLenum target, GLenum name, GLint value) {
    GlFixedState& fixed = webGlFixed();
    if (target == GL_TEXTURE_ENV && name == GL_TEXTURE_ENV_MODE &&
        (value == GL_REPLACE || value == GL_MODULATE)) {
        fixed.textureEnvMode = static_cast<GLenum>(value);
    }
}

void glTexImage2D(GLenum target, GLint level, GLint, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const GLvoid* pixels) {
    TextureRecord* record = recordOf(textures.bound);
    const bool known      = (format == GL_RGB && type == GL_UNSIGNED_SHORT_5_6_5) ||
                       ((format == GL_RGB || format == GL_RGBA) && type == GL_UNSIGNED_BYTE);
    if (target != GL_TEXTURE_2D || level != 0 || border != 0 || record == nullptr || !known || width <= 0 ||
        height <= 0) {
        return;
    }
    // GL_CLAMP in either direction keeps a border all round (the show clamps both or neither).
    const int32_t margin    = record->clampS || record->clampT ? 1 : 0;
    const int32_t outWidth  = width + 2 * margin;
    const int32_t outHeight = height + 2 * margin;
    // The texture is made once at start-up; its RGBA copy lives only through the upload.
    auto* rgba = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(outWidth) * outHeight, 4));
    if (rgba == nullptr) {
        return;
    }
    if (pixels != nullptr) {
        const int32_t texelBytes = type == GL_UNSIGNED_SHORT_5_6_5 ? 2 : format == GL_RGBA ? 4 : 3;
        const int32_t align      = webGlFixed().unpackAlignment;
        const int32_t rowBytes   = (width * texelBytes + align - 1) / align * align;
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * rowBytes;
            for (int32_t x = 0; x < width; ++x) {
                texelAt(row, x, format, type,
                        &rgba[(static_cast<size_t>(y + margin) * outWidth + x + margin) * 4]);
            }
        }
    }
    emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    emscripten_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, outWidth, outHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                            rgba);
    std::free(rgba);
    record->defined  = true;
    record->bordered = margin != 0;
    record->width    = width;
    record->height   = height;
}
