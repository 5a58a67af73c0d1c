// The same look at every picture size: real show frames rendered by the capture tool at 640x480
// and at 1920x1440 (multisampled, as the tool draws a picture of another size), with the same
// frames before them, the large one reduced to 640x480 by averaging each 3x3 block, at one position
// of each scene kind found by the song's own timeline. Points and lines drawn three times as wide
// cover the same share of the picture, so the reduced frame matches the small one up to where thin
// lines and edges fall.
#include <gtest/gtest.h>

#include "data/SongImage.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "music/SongPos.h"
#include "runtime/ShowStep.h"
#include "tests/support/ShowFrames.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

// Renders the show from its start at fps frames a second up to the first frame at or past `to`,
// every frame into folder (made anew), on a picture of size when one is given.
bool captureShowFrames(int32_t fps, const char* to, const std::string& folder, const char* size = nullptr) {
    std::system(("rm -rf '" + folder + "'").c_str());
    const std::string command = captureToolPath() + " --fps " + std::to_string(fps) + " --to " + to +
                                (size != nullptr ? std::string(" --size ") + size : std::string()) +
                                " --frames '" + folder + "' > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The song position each frame of a capture at fps is drawn at, from the song's own player: frame k
// is drawn once k / fps seconds of the song are mixed, from 1:0, up to the first frame at or past to.
std::vector<SongPos> showFramePositions(int32_t fps, SongPos to) {
    static ModulePlayer record;
    SongImageMake();
    static std::vector<uint8_t> image(SongImage, SongImage + SongImageSize); // decoded in place
    PlayerLoad(image.data(), SongImageSize, &record);
    PlayerStart(1);
    ShowSteps steps;
    std::vector<SongPos> drawn;
    for (ShowStepBegin(steps, fps); drawn.empty() || SongPosBefore(drawn.back(), to); ShowStepNext(steps)) {
        drawn.push_back(ShowStepPosition());
        ShowStepMix(steps, nullptr);
    }
    return drawn;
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
    // sizes, and few of them. Each size is one run writing every frame up to the last position.
    const struct {
        SongPos at;
        const char* kind;
    } positions[] = {
        {{1, 28}, "crawlers"}, {{3, 20}, "cage"},  {{2, 30}, "words"}, {{2, 55}, "rings"},
        {{5, 30}, "logo"},     {{6, 40}, "field"}, {{9, 40}, "blobs"}, {{15, 30}, "flower"},
    };
    const int32_t fps       = 1;
    const std::string small = std::string(QELV_BINARY_DIR) + "/picture-size-640";
    const std::string large = std::string(QELV_BINARY_DIR) + "/picture-size-1920";
    ASSERT_TRUE(captureShowFrames(fps, "15:30", small)) << "qelv-capture is built with the whole tree";
    ASSERT_TRUE(captureShowFrames(fps, "15:30", large, "1920x1440"));

    const std::vector<SongPos> drawn = showFramePositions(fps, {15, 30});
    for (const auto& p : positions) {
        // The first frame drawn at or past the position, as --at takes it.
        size_t frame = 0;
        while (frame < drawn.size() && SongPosBefore(drawn[frame], p.at)) {
            ++frame;
        }
        ASSERT_LT(frame, drawn.size()) << p.kind;
        char file[32];
        std::snprintf(file, sizeof file, "/frame-%05zu.png", frame);
        ShowFrame small640, large1920;
        ASSERT_TRUE(readPngRgb(small + file, small640)) << p.kind;
        ASSERT_TRUE(readPngRgb(large + file, large1920)) << p.kind;
        ASSERT_EQ(small640.width, 640);
        ASSERT_EQ(large1920.width, 1920);
        ASSERT_EQ(large1920.height, 1440);
        const ShowFrame down = reduced(large1920, 3);
        const std::string at = std::to_string(p.at.order) + ":" + std::to_string(p.at.row);
        writeSideBySide(small640, down,
                        std::string(QELV_BINARY_DIR) + "/picture-pair-" + std::to_string(p.at.order) + "-" +
                            std::to_string(p.at.row) + ".ppm");
        const Comparison c = compare(small640, down);
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_LT(c.difference[channel], MostDifference)
                << at << " (" << p.kind << "), channel " << channel;
            EXPECT_NEAR(c.meanLarge[channel], c.meanSmall[channel],
                        0.5 + MostLevelShare * c.meanSmall[channel])
                << at << " (" << p.kind << "), channel " << channel;
        }
    }
}
