// The capture's time left, on the recorded progress of real captures (the show at 640x480, and at
// 960x720 with four samples a pixel, whose cost by section differs from the table's): from the
// moment it is shown, every estimate lies within a factor of 1.5 of the time the capture then
// still took, or within 3 s of it at the very end; and it is shown early in the capture.
#include "tools/capture/TimeLeft.h"

#include "data/SongImage.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Sample {
    double seconds; // since the first frame was drawn
    int64_t frame;  // frames drawn by then
};

std::vector<Sample> readCurve(const std::string& name) {
    std::ifstream in(std::string(QELV_SOURCE_DIR) + "/tests/capture/" + name);
    std::vector<Sample> samples;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream words(line);
        Sample s{};
        int order = 0, row = 0;
        words >> s.seconds >> order >> row >> s.frame;
        samples.push_back(s);
    }
    return samples;
}

// The order each frame of the whole show at 60 frames a second is drawn in, by the real player:
// 735 sound frames a frame, from 1:0 until the end scene's row.
std::vector<int32_t> frameOrders() {
    static ModulePlayer record;
    SongImageMake();
    static std::vector<uint8_t> copy(SongImage, SongImage + SongImageSize);
    PlayerLoad(copy.data(), static_cast<uint32_t>(copy.size()), &record);
    PlayerStart(1);
    std::vector<int32_t> orders;
    std::vector<int32_t> mix(2 * 735);
    while (orders.size() < 20000) {
        const SongPos now = SongPosUnpack(PlayerPosition());
        if (!SongPosBefore(now, SongPos{16, 62})) {
            break;
        }
        orders.push_back(now.order);
        PlayerMix(735, mix.data());
    }
    PlayerStop();
    return orders;
}

} // namespace

TEST(TimeLeft, EstimatesTheRecordedCapturesWithinAFactorOfOneAndAHalfOnceShown) {
    const std::vector<int32_t> orders = frameOrders();
    ASSERT_GT(orders.size(), 7000u);
    for (const char* curve : {"cost-curve-640x480.txt", "cost-curve-960x720.txt"}) {
        const std::vector<Sample> samples = readCurve(curve);
        ASSERT_GT(samples.size(), 50u) << curve;
        const double end = samples.back().seconds;
        TimeLeft left;
        for (const int32_t order : orders) {
            TimeLeftAddFrames(left, order, 1.0);
        }
        // The frames between two samples took the time between them, evenly.
        Sample previous{0.0, 0};
        double shownAt = -1, worst = 1;
        for (const Sample& s : samples) {
            const double each = (s.seconds - previous.seconds) /
                                static_cast<double>(std::max<int64_t>(1, s.frame - previous.frame));
            for (int64_t f = previous.frame; f < s.frame && f < static_cast<int64_t>(orders.size()); ++f) {
                TimeLeftDrawn(left, orders[static_cast<size_t>(f)], each);
            }
            previous        = s;
            double estimate = 0;
            if (!TimeLeftEstimate(left, &estimate) || &s == &samples.back()) {
                continue;
            }
            shownAt             = shownAt < 0 ? s.seconds : shownAt;
            const double truth  = end - s.seconds;
            const double factor = std::max(estimate / truth, truth / estimate);
            worst               = std::max(worst, truth > 6.0 ? factor : 1.0);
            EXPECT_TRUE(factor <= 1.5 || std::abs(estimate - truth) <= 3.0)
                << curve << " at " << s.seconds << " s: " << estimate << " s left estimated, " << truth
                << " s taken";
        }
        std::printf("%s: shown from %.1f s of %.1f s, worst factor %.2f\n", curve, shownAt, end, worst);
        EXPECT_GE(shownAt, 0.0) << curve << ": never shown";
        EXPECT_LT(shownAt, 0.3 * end) << curve << ": shown only late";
    }
}
