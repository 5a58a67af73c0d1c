// The dot flower in a real show frame: the capture tool renders the show (at a low frame rate, to stay
// quick) up to 16:40, where the flower is drawn over the words and rings of the last orders.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

bool readPng(const std::string& path, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height) {
    png_image image = {};
    image.version   = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    width  = image.width;
    height = image.height;
    return png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
}

} // namespace

TEST(DotsShowFrame, TheFlowerShowsAsBluishPointsAt16_40) {
    const std::string capture = std::string(QELV_BINARY_DIR) + "/tools/capture/qelv-capture";
    const std::string picture = std::string(QELV_BINARY_DIR) + "/dots-show-16-40.png";
    std::remove(picture.c_str());
    const std::string command = capture + " --fps 1 --at 16:40 --png " + picture + " > /dev/null 2>&1";
    ASSERT_EQ(0, std::system(command.c_str())) << command << " (qelv-capture is built with the whole tree)";

    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(readPng(picture, rgba, width, height));
    ASSERT_EQ(640u, width);
    ASSERT_EQ(480u, height);
    // The flower's points add (0.03, 0.03, 0.05) each: blue above red and green. The words are yellow
    // and the rings grey, so bluish pixels are the flower's.
    int32_t bluish = 0;
    int64_t sumX = 0, sumY = 0;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            if (p[2] >= 40 && p[2] * 10 >= p[0] * 13 && p[2] * 10 >= p[1] * 13) {
                ++bluish;
                sumX += x;
                sumY += y;
            }
        }
    }
    EXPECT_GT(bluish, 4000);
    ASSERT_GT(bluish, 0);
    // Centred across the picture and in its upper part (the petals rise above the rotation centre).
    EXPECT_NEAR(320.0, static_cast<double>(sumX / bluish), 120.0);
    EXPECT_LT(static_cast<double>(sumY / bluish), 300.0);
}
