// The headless context: a real Mesa EGL context whose picture keeps what was drawn, read back top
// row first and written as a PNG that reads back to the same pixels.
#include "platform/headless/HeadlessContext.h"

#include "tests/platform/PlatformPicture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const uint8_t* pixel(const std::vector<uint8_t>& rgba, int x, int y) {
    return rgba.data() + (static_cast<size_t>(y) * HeadlessWidth + x) * 4;
}

} // namespace

TEST(HeadlessContext, OpensTwiceWithThePictureBoundAtFullSize) {
    ASSERT_TRUE(headlessOpen());
    ASSERT_TRUE(headlessOpen());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 16);
    // Immediate mode works: a compatibility context.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(HeadlessContext, ReadsTheTopRowFirstAndKeepsThePictureBetweenFrames) {
    ASSERT_TRUE(headlessOpen());
    drawRedTopHalf();
    std::vector<uint8_t> first = readPicture();
    EXPECT_EQ(pixel(first, 10, 10)[0], 255);
    EXPECT_EQ(pixel(first, 10, 10)[2], 0);
    EXPECT_EQ(pixel(first, 10, 470)[0], 0);
    EXPECT_EQ(pixel(first, 10, 470)[2], 255);

    // Nothing drawn: the picture still holds the last frame.
    std::vector<uint8_t> second = readPicture();
    EXPECT_EQ(first, second);
}

TEST(HeadlessContext, WritesAPngThatReadsBackToThePicture) {
    ASSERT_TRUE(headlessOpen());
    drawRedTopHalf();
    const std::string path = std::string(QELV_BINARY_DIR) + "/headless-context-test.png";
    ASSERT_TRUE(headlessWritePng(path.c_str()));

    png_image image = {};
    image.version   = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 480u);
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> fromFile(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, fromFile.data(), 0, nullptr));
    std::vector<uint8_t> picture = readPicture();
    for (size_t i = 0; i < picture.size(); i += 4) {
        picture[i + 3] = 255; // the file has no alpha
    }
    EXPECT_EQ(fromFile, picture);
    std::remove(path.c_str());
}

TEST(HeadlessContext, WritingToAFolderThatDoesNotExistFails) {
    ASSERT_TRUE(headlessOpen());
    EXPECT_FALSE(headlessWritePng("/nonexistent-folder/picture.png"));
}
