// Frames of the real show, rendered by the capture tool at 10 frames a second with the built-in song
// and script: what a viewer must see of the cage, the crawlers' trails, the rings and the logo.
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/ShowFrames.h"

namespace {

using Frame = ShowFrame;

// Renders the show's first frame at `at` at 10 frames a second and reads it back.
bool captureFrame(const char* at, Frame& frame) {
    return captureShowFrame(at, 10, "mesh-show", frame);
}

// The share of the frame's pixels, in the region x0..x1, y0..y1 (fractions of the frame), that pass.
template <typename Test>
double share(const Frame& f, Test test, double x0 = 0.0, double x1 = 1.0, double y0 = 0.0, double y1 = 1.0) {
    int32_t hits = 0, total = 0;
    for (int32_t y = static_cast<int32_t>(y0 * f.height); y < static_cast<int32_t>(y1 * f.height); ++y)
        for (int32_t x = static_cast<int32_t>(x0 * f.width); x < static_cast<int32_t>(x1 * f.width); ++x) {
            const uint8_t* c = f.at(x, y);
            hits += test(c[0], c[1], c[2]) ? 1 : 0;
            ++total;
        }
    return static_cast<double>(hits) / total;
}

bool reddened(int r, int, int b) {
    return r > b + 15;
}

class MeshShowFrames : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(captureToolPath()))
            GTEST_SKIP() << "the capture tool is not built";
    }
};

} // namespace

TEST_F(MeshShowFrames, CageTurnsOverTheCrawlersTrailsAt1_20) {
    Frame f;
    ASSERT_TRUE(captureFrame("1:20", f));
    EXPECT_GT(share(f, reddened), 0.10) << "the red cage";
    EXPECT_GT(share(f, [](int r, int g, int b) { return r < 8 && g < 8 && b < 8; }), 0.01) << "dark trails";
    EXPECT_GT(share(f, [](int r, int g, int b) { return g == 0 && b > 8 && r < b + 10; }), 0.05)
        << "open sky";
}

TEST_F(MeshShowFrames, RingsTurnInTheLowerLeftUnderTheCageAt3_20) {
    Frame f;
    ASSERT_TRUE(captureFrame("3:20", f));
    EXPECT_GT(share(f, reddened), 0.10) << "the red cage";
    // Only the rings' faint white adds green; they turn about the lower-left corner.
    auto white = [](int, int g, int) { return g > 2; };
    EXPECT_GT(share(f, white, 0.0, 0.5, 0.5, 1.0), 0.05) << "rings in the lower left";
    EXPECT_LT(share(f, white, 0.75, 1.0, 0.0, 0.25), 0.01) << "no ring reaches the upper right";
}

TEST_F(MeshShowFrames, LogoLetteringDriftsInFrontAt5_30) {
    Frame f;
    ASSERT_TRUE(captureFrame("5:30", f));
    auto yellow = [](int r, int g, int b) { return g > 60 && r > b + 30 && g > b + 30; };
    EXPECT_GT(share(f, yellow), 0.03) << "the yellow logo";
    EXPECT_GT(share(f, yellow, 0.25, 0.75, 0.25, 0.75), 0.03) << "near the middle of the picture";
}
