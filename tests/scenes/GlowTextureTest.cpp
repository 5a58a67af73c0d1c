// Tests of the glow texture: the HSV to RGB565 conversion, the texels of the blob scene's glow
// image, and its upload and binding on a real GL context.
#include "scenes/GlowTexture.h"

#include <gtest/gtest.h>

#include "platform/gl/GlHeaders.h"

#include <cmath>
#include <vector>

#include "platform/headless/HeadlessContext.h"

namespace {

// Builds the glow image the tests share, at hue 340 and saturation 0.3, as a new 256 by 256 buffer
// on each call. The conversion and the image are checked as plain numbers first; the GL tests then
// pass such buffers through TextureImage, which refers to the pixels by pointer and receives the
// texture name on upload. Reading the texture back from GL ties the two halves together, since the
// same texels must come out.
std::vector<uint16_t> blobGlow() {
    std::vector<uint16_t> pixels(256 * 256);
    makeGlowImage(pixels.data(), 256, 256, 340.0f, 0.3f);
    return pixels;
}

// Saturation 0 gives grey over the full range, while any colour is scaled to an eighth and cut
// down, not rounded: 31 / 8 = 3.875 becomes 3 and 63 / 8 = 7.875 becomes 7. For hue 340 at
// saturation 0.3, green 0.7 * 7.875 = 5.5 becomes 5, and the packed texel is 3 << 11 | 5 << 5 | 3
// = 0x18A3.
TEST(GlowTexture, HsvToRgb565GivesGreyAtFullScaleAndColoursAtAnEighth) {
    struct Case {
        float hue, saturation, value;
        uint16_t texel;
    };
    const Case cases[] = {
        {340, 0, 1, 0xFFFF},    // grey, full scale
        {340, 0, 0, 0x0000},    // black
        {340, 0.3f, 1, 0x18A3}, // sector 5: r 1, g 0.7, b 0.8 give R 3, G 5, B 3
        {0, 1, 1, 0x1800},      // pure red reaches 3 of 31
        {120, 1, 1, 0x00E0},    // pure green reaches 7 of 63
        {240, 1, 1, 0x0003},    // pure blue reaches 3 of 31
        // The largest hue below 360 falls into sector 6 at f = 0: the colour of sector 0.
        {359.99997f, 1, 1, 0x1800},
        {359.99997f, 0.5f, 1, 0x1861}, // r 1, g 0.5, b 0.5
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hsvToRgb565(c.hue, c.saturation, c.value), c.texel)
            << c.hue << " " << c.saturation << " " << c.value;
    }
    // Hues of 360 and above wrap round, with and without saturation.
    for (float s : {0.0f, 0.25f, 1.0f})
        for (float v : {0.3f, 1.0f})
            EXPECT_EQ(hsvToRgb565(400, s, v), hsvToRgb565(40, s, v)) << s << " " << v;
    // More than one full turn comes off: 1000 - 2 * 360 = 280.
    EXPECT_EQ(hsvToRgb565(1000, 0.5f, 1), hsvToRgb565(280, 0.5f, 1));
}

TEST(GlowTexture, GlowImageIsOneWhiteCentreTexelInAFaintDiscOf56Texels) {
    const std::vector<uint16_t> pixels = blobGlow();
    auto at                            = [&](int row, int column) { return pixels[row * 256 + column]; };
    EXPECT_EQ(at(128, 128), 0xFFFF);
    EXPECT_EQ(at(128, 129), 0x18E3);
    // Column 184 lies exactly 56 texels from the centre and is already black, while column 183 at
    // 55 is still lit, so the radius itself is outside the disc.
    EXPECT_EQ(at(128, 184), 0x0000);
    EXPECT_EQ(at(0, 0), 0x0000);
    EXPECT_NE(at(128, 183), 0x0000);
    int lit = 0;
    for (int row = 0; row < 256; ++row) {
        for (int column = 0; column < 256; ++column) {
            const uint16_t t = at(row, column);
            // The centre is full white, 31, 63, 31, and would break the limits below, which are
            // the largest values a colour at an eighth can reach.
            if (row == 128 && column == 128)
                continue;
            EXPECT_LE(t >> 11, 3) << row << "," << column;
            EXPECT_LE((t >> 5) & 63, 7) << row << "," << column;
            EXPECT_LE(t & 31, 3) << row << "," << column;
            const int dr = row - 128, dc = column - 128;
            // Squared distances keep the edge test in whole numbers, so a texel at exactly 56 is
            // sorted without rounding.
            if (dr * dr + dc * dc >= 56 * 56) {
                EXPECT_EQ(t, 0) << row << "," << column;
            }
            lit += t != 0;
        }
    }
    // A disc: lit texels cover a good part of the circle of radius 56 around the centre.
    EXPECT_GT(lit, 3000);
    // The upper limit is the circle's area, about 9852 texels.
    EXPECT_LT(lit, 3.1416 * 56 * 56);
}

// Only needs an open context; each test makes its own images, so no scene has to be initialised.
class GlowTextureGL : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(headlessOpen()) << "no headless GL context"; }
};

// Follows one image through its first bind, a second bind and a null bind, then tries an image
// without pixels. The steps build on each other: the name from the first upload is what the later
// ones compare with.
TEST_F(GlowTextureGL, FirstBindUploadsTheClampedLinearTextureOnceAndNullTurnsTexturingOff) {
    std::vector<uint16_t> pixels = blobGlow();
    // The leading 1 is the wrap mode that clamps, and the closing 0 is the texture name, meaning
    // not uploaded yet.
    TextureImage image{1, pixels.data(), 256, 256, 0};

    bindTextureImage(&image);
    const GLuint name = image.glName;
    ASSERT_NE(name, 0u);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint bound = 0, envMode = 0, wrapS = 0, wrapT = 0, minFilter = 0, magFilter = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), name);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    // With GL_REPLACE the texel alone decides the colour, so the current colour doesn't tint the
    // glow.
    EXPECT_EQ(envMode, GL_REPLACE);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(wrapS, GL_CLAMP);
    EXPECT_EQ(wrapT, GL_CLAMP);
    // GL's default minifying filter reads mipmaps, and a texture with only its base level would
    // then be incomplete and not be sampled.
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);

    // The texels arrive as RGB565 expanded to 8 bits, with alpha 1.
    std::vector<uint8_t> rgba(256 * 256 * 4);
    // Rows come back without padding, so a texel starts at byte (row * 256 + column) * 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const uint8_t* centre = &rgba[(128 * 256 + 128) * 4];
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[1], 255);
    EXPECT_EQ(centre[2], 255);
    const uint8_t* beside = &rgba[(128 * 256 + 129) * 4]; // R 3/31, G 7/63, B 3/31
    // Expansion gives about 24.7 and 28.3; a tolerance of 1 accepts a driver that rounds either
    // way.
    EXPECT_NEAR(beside[0], 3 * 255 / 31.0, 1.0);
    EXPECT_NEAR(beside[1], 7 * 255 / 63.0, 1.0);
    EXPECT_NEAR(beside[2], 3 * 255 / 31.0, 1.0);
    const uint8_t* corner = &rgba[0];
    EXPECT_EQ(corner[0] + corner[1] + corner[2], 0);
    for (size_t i = 3; i < rgba.size(); i += 4)
        ASSERT_EQ(rgba[i], 255) << i / 4;

    bindTextureImage(&image);
    EXPECT_EQ(image.glName, name) << "a second bind uploads again";

    bindTextureImage(nullptr);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), name) << "turning texturing off changes the bound texture";

    TextureImage empty{1, nullptr, 256, 256, 0};
    // Texturing is switched on again first, because the null bind left it off and the check below
    // would pass without the call doing anything.
    glEnable(GL_TEXTURE_2D);
    bindTextureImage(&empty);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(empty.glName, 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Uploads directly, without bindTextureImage, because only the stored wrap setting matters; a
// small white image is enough.
TEST_F(GlowTextureGL, WrapModeZeroRepeatsAndOtherModesDoNotClamp) {
    std::vector<uint16_t> pixels(4 * 4, 0xFFFF);
    struct Case {
        int32_t wrapMode;
        GLint expected;
    };
    for (const Case& c : {Case{0, GL_REPEAT}, Case{7, GL_REPEAT}}) {
        TextureImage image{c.wrapMode, pixels.data(), 4, 4, 0};
        uploadTextureImage(image);
        ASSERT_NE(image.glName, 0u);
        // Texture parameters are read from the bound texture, so the test binds it itself and
        // doesn't rely on what the upload leaves bound.
        glBindTexture(GL_TEXTURE_2D, image.glName);
        GLint wrapS = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        EXPECT_EQ(wrapS, c.expected) << c.wrapMode; // GL's default is GL_REPEAT too
        GLint bound = -1;
        // Unbinds before the next case, so its query can't read this texture's settings.
        glBindTexture(GL_TEXTURE_2D, 0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 0);
    }
}

} // namespace
