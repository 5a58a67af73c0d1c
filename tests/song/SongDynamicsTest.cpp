// The song's dynamics as a listener measures them on the real render: its loudness and range, the
// levels of its sections against each other, the hits where the picture moves (onset strength per
// row against the median row), and an ending that dies away without a step to silence.
#include "tests/song/SongListening.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace {

struct Position {
    uint32_t order, row;
};

// RMS level of a whole order as played, in dB of full scale.
double orderLevelDb(uint32_t order) {
    const size_t end = order < 16 ? frameOf(order + 1, 0) : showRender().pcm.size() / 2;
    return levelDb(frameOf(order, 0), end);
}

// The onset of the row played just before a position.
double onsetBefore(uint32_t order, uint32_t row) {
    const size_t i = rowIndexOf(order, row);
    return i == 0 ? 0.0 : rowOnsets()[i - 1];
}

// The groove the quiet parts are held against: orders 8 to 10.
double grooveDb() {
    return levelDb(frameOf(8, 0), frameOf(10, 59));
}

} // namespace

TEST(SongDynamics, LoudnessRangeAndPeaksAreThoseOfAMasteredPiece) {
    const RenderResult& r = showRender();
    ASSERT_FALSE(r.pcm.empty());
    EXPECT_EQ(r.saturated, 0u) << "mix values beyond the saturation bound";
    Loudness loudness;
    std::string error;
    ASSERT_TRUE(measureLoudness(loudness, error)) << error;
    std::printf("integrated %.1f LUFS, range %.1f LU, true peak %.1f dBFS, %llu values saturated\n",
                loudness.integrated, loudness.range, loudness.truePeak,
                static_cast<unsigned long long>(r.saturated));
    EXPECT_GE(loudness.range, 6.0);
    EXPECT_GE(loudness.integrated, -16.0);
    EXPECT_LE(loudness.integrated, -12.0);
    EXPECT_LE(loudness.truePeak, -1.0);
}

TEST(SongDynamics, TheCalmPassageTheHighPointAndTheOutroSitWhereTheyShould) {
    std::vector<double> level(17);
    for (uint32_t order = 1; order <= 16; ++order) {
        level[order] = orderLevelDb(order);
        std::printf("order %2u: %6.1f dBFS\n", order, level[order]);
    }
    // The calm passage of order 5 well below the grooves of orders 9 to 12.
    const double grooves = (level[9] + level[10] + level[11] + level[12]) / 4.0;
    EXPECT_LE(level[5], grooves - 5.0) << "orders 9 to 12 average " << grooves << " dBFS";
    // The melodic high point of order 13 among the two loudest orders.
    const int louder = static_cast<int>(
        std::count_if(level.begin() + 1, level.end(), [&](double l) { return l > level[13]; }));
    EXPECT_LE(louder, 1) << "orders louder than order 13";
    // The outro thins out: each of its last four bars quieter than the bar before it.
    const Position bars[5] = {{15, 48}, {16, 0}, {16, 16}, {16, 32}, {16, 48}};
    std::vector<double> bar;
    for (size_t b = 0; b < 5; ++b) {
        const size_t end = b < 4 ? frameOf(bars[b + 1].order, bars[b + 1].row) : showRender().pcm.size() / 2;
        bar.push_back(levelDb(frameOf(bars[b].order, bars[b].row), end));
        std::printf("bar from %u:%u: %6.1f dBFS\n", bars[b].order, bars[b].row, bar.back());
    }
    for (size_t b = 1; b < 5; ++b)
        EXPECT_LT(bar[b], bar[b - 1]) << "bar from " << bars[b].order << ":" << bars[b].row;
}

TEST(SongDynamics, HitsLandWhereThePictureMoves) {
    const double median = medianOnset();
    ASSERT_GT(median, 0.0);
    // Each cue at least five times the median row and at least twice the row heard just before it.
    const struct {
        Position at;
        const char* what;
    } cues[] = {
        {{2, 2}, "white flash, first word"},
        {{2, 44}, "snap-back from black"},
        {{2, 48}, "ring flip"},
        {{2, 50}, "ring flip"},
        {{2, 54}, "ring flip"},
        {{2, 56}, "ring flip"},
        {{4, 0}, "white flash"},
        {{6, 28}, "wireframe snaps back from black"},
        {{7, 0}, "the drop, blob field"},
        {{11, 0}, "spin flip"},
        {{11, 17}, "spin flip"},
        {{11, 33}, "spin flip"},
        {{11, 49}, "spin flip"},
    };
    for (const auto& cue : cues) {
        const double onset  = onsetAt(cue.at.order, cue.at.row);
        const double before = onsetBefore(cue.at.order, cue.at.row);
        std::printf("%2u:%-2u %-32s %6.2f x median, row before %5.2f x\n", cue.at.order, cue.at.row, cue.what,
                    onset / median, before / median);
        EXPECT_GE(onset, 5.0 * median) << cue.at.order << ":" << cue.at.row << " " << cue.what;
        EXPECT_GE(onset, 2.0 * before) << cue.at.order << ":" << cue.at.row << " " << cue.what;
    }
}

TEST(SongDynamics, TheDropAtSevenZeroOutweighsItsFillTheFlashesAndTheFirstHalf) {
    const double median = medianOnset();
    const double drop   = onsetAt(7, 0);
    double fill         = 0;
    for (uint32_t row = 52; row <= 59; ++row) // the eight rows before it: order 6 ends after row 59
        fill = std::max(fill, onsetAt(6, row));
    // The strongest onset of the first half of the song, the drop itself aside.
    const RenderResult& r = showRender();
    double firstHalf      = 0;
    for (size_t i = 0; i < r.rowFrames.size() && r.rowFrames[i] < r.pcm.size() / 4; ++i)
        if (i != rowIndexOf(7, 0))
            firstHalf = std::max(firstHalf, rowOnsets()[i]);
    std::printf(
        "7:0 %.2f x median; strongest of 6:52-6:59 %.2f x; 2:2 %.2f x; 4:0 %.2f x; strongest other row "
        "of the first half %.2f x\n",
        drop / median, fill / median, onsetAt(2, 2) / median, onsetAt(4, 0) / median, firstHalf / median);
    EXPECT_GE(drop, 8.0 * median);
    EXPECT_GE(drop, 2.0 * fill);
    EXPECT_GE(drop, onsetAt(2, 2));
    EXPECT_GE(drop, onsetAt(4, 0));
    EXPECT_GT(drop, firstHalf);
}

TEST(SongDynamics, TheEndDiesAwayWithoutAStepToSilence) {
    const size_t frames = showRender().pcm.size() / 2;
    const size_t window = 441; // 10 ms
    ASSERT_GT(frames, 3 * 44100u);
    // Over the last 3 s no 10 ms window falls more than 20 dB below the one before it while the
    // sound is still above -50 dBFS.
    double previous = levelDb(frames - 3 * 44100 - window, frames - 3 * 44100);
    double steepest = 0;
    for (size_t start = frames - 3 * 44100; start + window <= frames; start += window) {
        const double level = levelDb(start, start + window);
        if (previous > -50.0) {
            steepest = std::max(steepest, previous - level);
            EXPECT_GE(level, previous - 20.0)
                << "10 ms window at frame " << start << " after " << previous << " dBFS";
        }
        previous = level;
    }
    // The last cadence has died away by 16:61: every 10 ms window from there is below -50 dBFS.
    double loudestAfter = -200.0;
    for (size_t start = frameOf(16, 61); start + window <= frames; start += window)
        loudestAfter = std::max(loudestAfter, levelDb(start, start + window));
    const double groove = grooveDb(), ending = levelDb(frameOf(16, 62), frames);
    std::printf(
        "steepest fall above -50 dBFS %.1f dB; loudest 10 ms from 16:61 %.1f dBFS; 16:62-63 %.1f dBFS, "
        "groove %.1f dBFS\n",
        steepest, loudestAfter, ending, groove);
    EXPECT_LT(loudestAfter, -50.0);
    EXPECT_LE(ending, groove - 60.0);
}
