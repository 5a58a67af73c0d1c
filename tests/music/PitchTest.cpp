// The pitch model: the four frequency tables against their rules, frequencies and steps of
// periods, the period limits and note periods.
#include "SongFixture.h"

#include "music/Pitch.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Pitch, FrequencyTablesFollowTheirRules) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(FrequencyT0[i], std::lround(32768 * std::pow(2.0, -i / 3072.0))) << i;
        EXPECT_EQ(FrequencyT1[i], std::lround(32768 * std::pow(2.0, -i / 192.0))) << i;
        EXPECT_EQ(FrequencyT2[i], std::lround(32768 * std::pow(2.0, -i / 12.0))) << i;
        EXPECT_EQ(FrequencyT3[i], std::lround(6848 * std::pow(2.0, (32 - 4 * i) / 3.0))) << i;
    }
    EXPECT_EQ(FrequencyT3[8], 6848u);
    EXPECT_EQ(FrequencyT3[15], 11u);
}

TEST(Pitch, PeriodToFrequencyAndStep) {
    struct Case {
        int32_t period;
        uint32_t frequency;
        uint16_t step;
    };
    // clang-format off
    const Case cases[] = {
        {      0,   6848,   194},
        {  -3072,  13696,   388},
        {   3072,   3424,    96},
        { -18432, 438281, 12420},
        {  24576,     27,     0},
        {  20160,     71,     2},
        {  20161,     70,     0}, // 70 * 14 / 494 = 1, bit 0 cleared
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(PeriodToFrequency(c.period), c.frequency) << c.period;
        EXPECT_EQ(FrequencyToStep(PeriodToFrequency(c.period)), c.step) << c.period;
    }
    // Every step is even, and every frequency follows 6848 * 2^(-period / 3072) to within the
    // truncation of the three divisions and the tables' rounding.
    for (int32_t period = -18432; period <= 24576; period += 97) {
        EXPECT_EQ(FrequencyToStep(PeriodToFrequency(period)) & 1, 0);
        const double exact = 6848 * std::pow(2.0, -period / 3072.0);
        EXPECT_NEAR(PeriodToFrequency(period), exact, 3 + exact * 0.0002) << period;
    }
}

TEST(Pitch, ClampPeriodLimitsToTheSong) {
    LoadedSong song(OnePatternSong());
    ASSERT_EQ(song.player().header.periodMin, -18432);
    EXPECT_EQ(ClampPeriod(song.player(), -20000), -18432);
    EXPECT_EQ(ClampPeriod(song.player(), 30000), 24576);
    EXPECT_EQ(ClampPeriod(song.player(), 123), 123);
    EXPECT_EQ(ClampPeriod(song.player(), -18432), -18432);
}

TEST(Pitch, NotePeriodIsLinearInNoteAndTranspose) {
    EXPECT_EQ(NotePeriod(1, 0), 12288);
    EXPECT_EQ(NotePeriod(49, 0), 0);
    EXPECT_EQ(NotePeriod(96, 0), -12032);
    EXPECT_EQ(NotePeriod(1, 100), 12188);
    EXPECT_EQ(NotePeriod(96, -6144), -5888);
    EXPECT_EQ(NotePeriod(1, -30000), -23248) << "taken modulo 65536 and read as signed";
}
