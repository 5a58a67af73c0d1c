// The picture framebuffer at other sizes and multisampled, on a real Mesa EGL context: it keeps what
// was drawn from frame to frame as the plain one does, resolves anti-aliased edges for reading, and
// reads back through pixel buffers exactly what stood in the picture when each read began.
#include "platform/gl/PictureFramebuffer.h"
#include "platform/headless/HeadlessContext.h"
#include "tests/platform/PlatformPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

class PictureShape : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(headlessOpen()); }
    // The other tests of this program expect the 640x480 plain picture.
    void TearDown() override { pictureReshape(HeadlessWidth, HeadlessHeight, 1); }
};

// A white triangle with slanted edges over black.
void drawWhiteTriangle() {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    identityView();
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_TRIANGLES);
    glVertex2f(-0.7f, -0.6f);
    glVertex2f(0.8f, -0.3f);
    glVertex2f(-0.1f, 0.75f);
    glEnd();
}

// Pixels whose red is neither black nor white: the edges' partly covered pixels.
size_t partlyCovered(const std::vector<uint8_t>& rgba) {
    size_t count = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        count += rgba[i] != 0 && rgba[i] != 255;
    }
    return count;
}

} // namespace

TEST_F(PictureShape, AMultisampledPictureResolvesEdgesAndKeepsItsSamplesForTheVeilsOfLaterFrames) {
    ASSERT_TRUE(pictureReshape(640, 480, 4));
    if (pictureSamples() < 2) {
        GTEST_SKIP() << "the driver offers no multisampled picture";
    }
    drawWhiteTriangle();
    const std::vector<uint8_t> first = readPicture();
    // Two slanted edges and a third of about 1.3 picture heights: hundreds of partly covered pixels.
    EXPECT_GT(partlyCovered(first), 600u);

    // Nothing drawn: the picture still holds the last frame, and reading it again changes nothing.
    EXPECT_EQ(readPicture(), first);

    // A translucent black veil over the kept samples halves every pixel, edges included.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    glRectf(-1.0f, -1.0f, 1.0f, 1.0f);
    const std::vector<uint8_t> veiled = readPicture();
    int worst                         = 0;
    for (size_t i = 0; i < first.size(); i += 4) {
        worst = std::max(worst, std::abs(veiled[i] - first[i] / 2));
    }
    EXPECT_LE(worst, 1);

    // The same triangle on a plain picture has hard edges only.
    ASSERT_TRUE(pictureReshape(640, 480, 1));
    EXPECT_EQ(pictureSamples(), 1);
    drawWhiteTriangle();
    EXPECT_EQ(partlyCovered(readPicture()), 0u);
}

TEST_F(PictureShape, TakesAnySizeAndAsksForNoMoreSamplesThanTheDriverOffers) {
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    ASSERT_TRUE(pictureReshape(1920, 1440, 64));
    EXPECT_EQ(pictureWidth(), 1920);
    EXPECT_EQ(pictureHeight(), 1440);
    EXPECT_GE(pictureSamples(), 1);
    EXPECT_LE(pictureSamples(), std::max(1, most));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1920);
    EXPECT_EQ(viewport[3], 1440);

    drawRedTopHalf();
    const std::vector<uint8_t> rgba = readPicture();
    ASSERT_EQ(rgba.size(), 1920u * 1440u * 4u);
    const auto at = [&](int x, int y) { return &rgba[(static_cast<size_t>(y) * 1920 + x) * 4]; };
    EXPECT_EQ(at(1900, 10)[0], 255);
    EXPECT_EQ(at(1900, 10)[2], 0);
    EXPECT_EQ(at(10, 1430)[0], 0);
    EXPECT_EQ(at(10, 1430)[2], 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PictureShape, PixelBufferReadsHoldThePictureAsItStoodWhenEachBegan) {
    for (const int32_t samples : {1, 4}) {
        ASSERT_TRUE(pictureReshape(320, 240, samples));
        drawRedTopHalf();
        const std::vector<uint8_t> red = readPicture();
        ASSERT_TRUE(pictureReadBegin(0));
        drawWhiteTriangle();
        const std::vector<uint8_t> triangle = readPicture();
        ASSERT_TRUE(pictureReadBegin(1));
        drawRedTopHalf(); // drawing on before the reads are taken changes neither

        const size_t rowBytes = 320 * 4;
        for (const auto& [slot, expected] : {std::pair{0, &red}, std::pair{1, &triangle}}) {
            const uint8_t* bytes = pictureReadMap(slot);
            ASSERT_NE(bytes, nullptr) << "slot " << slot;
            // Top row first, as pictureReadPixels gives it.
            const bool same = std::memcmp(bytes, expected->data(), 240 * rowBytes) == 0;
            EXPECT_TRUE(same) << "slot " << slot << ", " << samples << " samples";
            pictureReadEnd(slot);
        }
    }
}

TEST_F(PictureShape, ACopyForReadingLeavesThePictureAndTheScenesStateAsTheyWere) {
    for (const int32_t samples : {1, 4}) {
        ASSERT_TRUE(pictureReshape(320, 240, samples));
        // A plain picture is copied by drawing (so that neither the copy nor the read waits for the
        // drawing after it); a multisampled one is resolved by a blit.
        EXPECT_EQ(pictureCopiesByFetch(), pictureSamples() == 1) << samples << " samples";

        drawWhiteTriangle();
        const std::vector<uint8_t> triangle = readPicture();
        // The state a frame may leave must come through the copy unchanged.
        glEnable(GL_BLEND);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 320, 240);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
        ASSERT_TRUE(pictureReadBegin(0));
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        GLint modes[2] = {}, viewport[4] = {}, program = -1, drawBuffer = 0;
        GLboolean mask[4] = {};
        glGetIntegerv(GL_POLYGON_MODE, modes);
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
        EXPECT_EQ(modes[0], GL_LINE);
        EXPECT_EQ(modes[1], GL_LINE);
        EXPECT_TRUE(mask[0] == GL_TRUE && mask[1] == GL_FALSE && mask[2] == GL_TRUE && mask[3] == GL_TRUE);
        EXPECT_EQ(viewport[2], 320);
        EXPECT_EQ(viewport[3], 240);
        EXPECT_EQ(program, 0);
        EXPECT_EQ(drawBuffer, GL_COLOR_ATTACHMENT0);
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // The picture itself is as it was, and the copy holds it, top row first.
        EXPECT_TRUE(readPicture() == triangle) << "the copy changed the picture, " << samples << " samples";
        const uint8_t* bytes = pictureReadMap(0);
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(std::memcmp(bytes, triangle.data(), triangle.size()), 0) << samples << " samples";
        pictureReadEnd(0);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
