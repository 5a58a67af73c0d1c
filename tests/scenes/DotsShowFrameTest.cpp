// The dot flower in a real show frame: the capture tool renders the show (at a low frame rate, to stay
// quick) up to 16:40, where the flower is drawn over the words and rings of the last orders.
#include <cstdint>

#include <gtest/gtest.h>

#include "tests/support/ShowFrames.h"

TEST(DotsShowFrame, TheFlowerShowsAsBluishPointsAt16_40) {
    ShowFrame frame;
    ASSERT_TRUE(captureShowFrame("16:40", 1, "dots-show", frame))
        << "qelv-capture is built with the whole tree";
    ASSERT_EQ(640, frame.width);
    ASSERT_EQ(480, frame.height);
    // The flower's points add (0.03, 0.03, 0.05) each: blue above red and green. The words are yellow
    // and the rings grey, so bluish pixels are the flower's.
    int32_t bluish = 0;
    int64_t sumX = 0, sumY = 0;
    for (int32_t y = 0; y < frame.height; ++y) {
        for (int32_t x = 0; x < frame.width; ++x) {
            const uint8_t* p = frame.at(x, y);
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
