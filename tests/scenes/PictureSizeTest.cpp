// The same look at every picture size: real show frames rendered by the capture tool at 640x480
// and at 1920x1440 (multisampled, as the tool draws a picture of another size), with the same
// frames before them, the large one reduced to 640x480 by averaging each 3x3 block, at one position
// of each scene kind. Points and lines drawn three times as wide cover the same share of the
// picture, so the reduced frame matches the small one up to where thin lines and edges fall.
#include <gtest/gtest.h>

#include "tests/support/ShowFrames.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The large frame reduced by factor: every factor x factor block averaged, rounded.
ShowFrame reduced(const ShowFrame& large, int factor) {
    ShowFrame small;
    small.width  = large.width / factor;
    small.height = large.height / factor;
    small.rgb.resize(static_cast<size_t>(small.width) * small.height * 3);
    for (int y = 0; y < small.height; ++y) {
        for (int x = 0; x < small.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < factor; ++dy) {
                    for (int dx = 0; dx < factor; ++dx) {
                        sum += large.at(x * factor + dx, y * factor + dy)[c];
                    }
                }
                small.rgb[(static_cast<size_t>(y) * small.width + x) * 3 + c] =
                    static_cast<uint8_t>((sum + factor * factor / 2) / (factor * factor));
            }
        }
    }
    return small;
}

struct Comparison {
    double difference[3] = {}; // mean absolute difference per channel, 0 to 255
    double meanSmall[3]  = {}; // mean level per channel
    double meanLarge[3]  = {};
};

Comparison compare(const ShowFrame& small, const ShowFrame& large) {
    Comparison result;
    const double pixels = static_cast<double>(small.width) * small.height;
    for (size_t i = 0; i < small.rgb.size(); ++i) {
        result.difference[i % 3] += std::abs(small.rgb[i] - large.rgb[i]) / pixels;
        result.meanSmall[i % 3] += small.rgb[i] / pixels;
        result.meanLarge[i % 3] += large.rgb[i] / pixels;
    }
    return result;
}

// Both frames side by side, small left and reduced large right, for a person to look at.
void writeSideBySide(const ShowFrame& small, const ShowFrame& large, const std::string& path) {
    std::string ppm =
        "P6\n" + std::to_string(small.width * 2) + " " + std::to_string(small.height) + "\n255\n";
    for (int y = 0; y < small.height; ++y) {
        ppm.append(reinterpret_cast<const char*>(small.at(0, y)), static_cast<size_t>(small.width) * 3);
        ppm.append(reinterpret_cast<const char*>(large.at(0, y)), static_cast<size_t>(large.width) * 3);
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file != nullptr) {
        std::fwrite(ppm.data(), 1, ppm.size(), file);
        std::fclose(file);
    }
}

} // namespace

// The bounds. Where a frame differs, it differs at its thin features: a line or a point edge lands on
// whole pixels at 640x480 and on thirds of them at 1920x1440, and a multisampled edge is partly
// covered where the small one is all or nothing, so each such pixel may be off by the feature's
// contrast. The wireframe scenes, full of faint lines, measure up to 5.1 (blobs, green), the other
// kinds 0.0 to 2.2; a picture drawn a row or a frame apart, flipped or scaled wrongly differs by
// tens. Lines and points left one pixel wide at 1920x1440 darken the reduced frame: the blobs' and
// the flower's levels fall by 40 to 50 %, the field's green by 60 %; drawn three times as wide
// they stay within 7 % (multisampled lines cover their whole width along every direction, a
// one-pixel line only its larger axis, so the wireframes come out a little brighter).
constexpr double MostDifference = 6.0;  // mean absolute difference per channel, of 255
constexpr double MostLevelShare = 0.10; // of the small frame's mean level per channel, plus half a level

TEST(PictureSize, FramesAt1920x1440MatchTheir640x480FramesOnceReduced) {
    // One position of each scene kind, at one frame a second: the same frames before each in both
    // sizes, and few of them.
    const struct {
        const char* at;
        const char* kind;
    } positions[] = {
        {"1:28", "crawlers"}, {"3:20", "cage"},  {"2:30", "words"}, {"2:55", "rings"},
        {"5:30", "logo"},     {"6:40", "field"}, {"9:40", "blobs"}, {"15:30", "flower"},
    };
    for (const auto& p : positions) {
        ShowFrame small, large;
        ASSERT_TRUE(captureShowFrame(p.at, 1, "picture-640", small)) << p.at;
        ASSERT_TRUE(captureShowFrame(p.at, 1, "picture-1920", large, "1920x1440")) << p.at;
        ASSERT_EQ(small.width, 640);
        ASSERT_EQ(large.width, 1920);
        ASSERT_EQ(large.height, 1440);
        const ShowFrame down = reduced(large, 3);
        std::string name     = std::string(p.at);
        name[name.find(':')] = '-';
        writeSideBySide(small, down, std::string(QELV_BINARY_DIR) + "/picture-pair-" + name + ".ppm");
        const Comparison c = compare(small, down);
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_LT(c.difference[channel], MostDifference)
                << p.at << " (" << p.kind << "), channel " << channel;
            EXPECT_NEAR(c.meanLarge[channel], c.meanSmall[channel],
                        0.5 + MostLevelShare * c.meanSmall[channel])
                << p.at << " (" << p.kind << "), channel " << channel;
        }
    }
}
