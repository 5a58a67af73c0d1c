// The song image the programs make at start-up from the score and recipes they hold is the one the
// song compiler builds from data/song/, byte for byte; a change to any recipe changes it, and a
// score whose sample block would not end where the image does is refused.
#include "data/SongImage.h"
#include "music/SynthSong.h"
#include "tools/song/SongCompiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string SongFolder = std::string(QELV_SOURCE_DIR) + "/data/song";

std::vector<uint8_t> madeImage(const SynthSong& song) {
    std::vector<uint8_t> image(song.imageBytes);
    EXPECT_TRUE(SynthSongImage(song, image.data()));
    return image;
}

} // namespace

TEST(SongImageMake, TheImageMadeAtStartUpIsTheOneTheCompilerBuildsFromTheSource) {
    std::vector<uint8_t> compiled;
    std::string error;
    ASSERT_TRUE(BuildSongImage(SongFolder, compiled, error)) << error;
    SongImageMake();
    ASSERT_EQ(SongImageSize, compiled.size());
    const auto differs = std::mismatch(compiled.begin(), compiled.end(), SongImage).first;
    EXPECT_EQ(differs, compiled.end()) << "first differing byte at " << (differs - compiled.begin());
    // The held score is the image's start; the samples are made, not held.
    EXPECT_LT(SongSynth.scoreBytes, SongImageSize);
    EXPECT_EQ(std::memcmp(SongSynth.score, compiled.data(), SongSynth.scoreBytes), 0);
}

TEST(SongImageMake, EveryInstrumentsRecipeMakesItsOwnPartOfTheSampleBlock) {
    const std::vector<uint8_t> held = madeImage(SongSynth);
    for (uint32_t n = 0; n < SongSynth.instrumentCount; ++n) {
        std::vector<SynthInstrument> instruments(SongSynth.instruments,
                                                 SongSynth.instruments + SongSynth.instrumentCount);
        std::vector<SynthStep> steps(instruments[n].steps, instruments[n].steps + instruments[n].stepCount);
        steps[0].gain *= 0.5;       // the first step quieter against the others (or alone: the same sample)
        instruments[n].peak *= 0.9; // and the whole sample
        instruments[n].steps             = steps.data();
        SynthSong changed                = SongSynth;
        changed.instruments              = instruments.data();
        const std::vector<uint8_t> image = madeImage(changed);
        EXPECT_EQ(std::memcmp(image.data(), held.data(), SongSynth.scoreBytes), 0) << "instrument " << n + 1;
        EXPECT_NE(image, held) << "instrument " << n + 1;
    }
}

TEST(SongImageMake, AScoreWhoseSampleBlockWouldNotEndWithTheImageIsRefused) {
    for (const int32_t off : {-1, 1}) {
        SynthSong song  = SongSynth;
        song.imageBytes = static_cast<uint32_t>(static_cast<int32_t>(song.imageBytes) + off);
        std::vector<uint8_t> image(song.imageBytes + 16);
        EXPECT_FALSE(SynthSongImage(song, image.data())) << off;
    }
}
