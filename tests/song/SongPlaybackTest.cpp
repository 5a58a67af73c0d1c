// The song held in the program, played through the player as the show plays it: it passes the
// loader's checks, runs from 1:0 to 16:63 through the stated pattern breaks, stays within the
// saturation bound, and keeps the arrangement's shape (the drop at 7:0, the ending died away).
#include "data/SongImage.h"
#include "music/ModuleCheck.h"
#include "music/SongPos.h"
#include "tests/song/SongListening.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(SongPlayback, TheBuiltInImagePassesTheLoadersChecks) {
    SongImageMake();
    EXPECT_EQ(CheckModuleImage(SongImage, SongImageSize), nullptr);
}

TEST(SongPlayback, PlaysFromOneZeroToSixteenSixtyThreeThroughTheBreaks) {
    // Every row of orders 1 to 16 in turn; orders 6, 8, 9 and 10 end after row 59, order 7 after
    // row 32, order 11 after row 60; every order begins at row 0.
    std::vector<uint16_t> expected;
    for (uint32_t order = 1; order <= 16; ++order) {
        const uint32_t last = order == 6 || order == 8 || order == 9 || order == 10 ? 59
                              : order == 7                                          ? 32
                              : order == 11                                         ? 60
                                                                                    : 63;
        for (uint32_t row = 0; row <= last; ++row)
            expected.push_back(SongPosPack({static_cast<int32_t>(order), static_cast<int32_t>(row)}));
    }
    EXPECT_EQ(showRender().positions, expected);
    // About two minutes: 974 rows of 6 ticks at tempo 122, a tick floor(1411200000 / 6100) / 256 frames.
    EXPECT_NEAR(static_cast<double>(showRender().pcm.size() / 2), 974.0 * 6 * 231344 / 256, 1.0);
}

TEST(SongPlayback, StaysWithinTheSaturationBound) {
    const RenderResult& r = showRender();
    ASSERT_FALSE(r.pcm.empty());
    EXPECT_LE(static_cast<double>(r.saturated), 0.0005 * static_cast<double>(r.pcm.size()));
    EXPECT_GT(r.peak, 8000); // and it is not silent
}

TEST(SongPlayback, NoStretchIsSilentForMoreThanTwoSeconds) {
    const std::vector<int16_t>& pcm = showRender().pcm;
    const size_t window             = 4410; // 0.1 s
    size_t quietWindows = 0, longest = 0;
    for (size_t start = 0; start + window <= pcm.size() / 2; start += window) {
        if (levelDb(start, start + window) < -60.0)
            longest = std::max(longest, ++quietWindows);
        else
            quietWindows = 0;
    }
    // The last rows after the final cadence may be quiet; the rest may not.
    const size_t endQuiet = (pcm.size() / 2 - frameOf(16, 56)) / window;
    EXPECT_LE(longest, std::max<size_t>(20, endQuiet));
    size_t longestBeforeEnd = 0;
    quietWindows            = 0;
    for (size_t start = 0; start + window <= frameOf(16, 40); start += window) {
        if (levelDb(start, start + window) < -60.0)
            longestBeforeEnd = std::max(longestBeforeEnd, ++quietWindows);
        else
            quietWindows = 0;
    }
    EXPECT_LE(longestBeforeEnd, 20u);
}

TEST(SongPlayback, TheDropAtSevenZeroIsPlainAndTheEndHasDiedAway) {
    const double build = levelDb(frameOf(6, 24), frameOf(6, 56));
    const double drop  = levelDb(frameOf(7, 0), frameOf(7, 32));
    EXPECT_GT(drop, build + 6.0) << "build " << build << " dB, drop " << drop << " dB";
    const double groove = levelDb(frameOf(8, 0), frameOf(10, 59));
    const double ending = levelDb(frameOf(16, 62), showRender().pcm.size() / 2);
    EXPECT_LT(ending, groove - 40.0) << "groove " << groove << " dB, rows 16:62-63 " << ending << " dB";
}
