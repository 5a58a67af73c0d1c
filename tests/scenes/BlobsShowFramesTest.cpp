// Frames of the real show, rendered by the capture tool at a low frame rate
// with the built-in song and script: what a viewer must see of the hyperboloid
// wireframe, the blob layers, their glow sprites and the fading trails.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/ShowFrames.h"

namespace {

using Frame = ShowFrame;

// Renders the show's first frame at `at` ("ORDER:ROW") at 2 frames a second and reads it back.
bool captureFrame(const char* at, Frame& frame) {
    return captureShowFrame(at, 2, "blobs-show", frame);
}

struct Stats {
    int64_t count = 0;
    double x = 0, y = 0; // centre of the counted pixels
};

template <typename Test> Stats where(const Frame& f, Test test) {
    Stats s;
    for (int32_t y = 0; y < f.height; ++y)
        for (int32_t x = 0; x < f.width; ++x) {
            const uint8_t* c = f.at(x, y);
            if (test(c[0], c[1], c[2])) {
                ++s.count, s.x += x, s.y += y;
            }
        }
    if (s.count > 0)
        s.x /= static_cast<double>(s.count), s.y /= static_cast<double>(s.count);
    return s;
}

double meanBrightness(const Frame& f, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    double sum = 0;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            const uint8_t* c = f.at(x, y);
            sum += c[0] + c[1] + c[2];
        }
    return sum / (3.0 * (x1 - x0) * (y1 - y0));
}

// Pale blue-white: the hyperboloid's lines (0.7, 0.9, 1.0). Green: the blob
// wireframe (0.4, 0.6, 0.5). Warm: red above blue, which only the glow sprites'
// texels bring.
bool pale(int r, int g, int b) {
    return g > 60 && b >= g && b > r;
}
bool warm(int r, int, int b) {
    return r > 120 && r > b + 10;
}

TEST(BlobsShowFrames, FieldLiesLowerRightSpritesGlowOnceTheFieldPilesUpAndOldPicturesFade) {
    const char* positions[4] = {"6:30", "7:10", "9:40", "12:20"};
    Frame frames[4];
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(captureFrame(positions[i], frames[i])) << positions[i];

    // The hyperboloid right of and below the centre, before and amid the blobs.
    for (int i : {0, 3}) {
        const Stats lines = where(frames[i], pale);
        EXPECT_GT(lines.count, 5000) << positions[i];
        EXPECT_GT(lines.x, 360) << positions[i];
        EXPECT_GT(lines.y, 280) << positions[i]; // rows run top down
    }

    // The glow sprites: none before the blobs, then where the field has piled up
    // to level 90.
    EXPECT_EQ(where(frames[0], warm).count, 0) << positions[0];
    EXPECT_GT(where(frames[2], warm).count, 100) << positions[2];
    EXPECT_GT(where(frames[3], warm).count, 500) << positions[3];

    // The top left holds the cleared violet background and the crawlers' paths at
    // 6:30; after 7:0 nothing clears it and every frame darkens it.
    const double before = meanBrightness(frames[0], 0, 200, 0, 150);
    const double after  = meanBrightness(frames[1], 0, 200, 0, 150);
    EXPECT_GT(before, 15.0);
    EXPECT_LT(after, before * 0.5);
}

} // namespace
