// The synthesiser's promises: waves fit their loops (no seam at a forward loop's wrap, a mirror at
// a ping-pong loop's start), sound at the song's tuning, and samples use the full scale.
#include "tools/song/Synth.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

InstrumentSource sineInstrument(LoopKind loop, uint32_t loopStart, uint32_t end, int16_t transpose) {
    InstrumentSource ins;
    ins.end        = end;
    ins.loop       = loop;
    ins.loopStart  = loopStart;
    ins.transpose  = transpose;
    ins.designNote = 61;
    RecipeStep wave;
    wave.kind  = RecipeKind::Wave;
    wave.shape = WaveShape::Sine;
    ins.recipe.push_back(wave);
    return ins;
}

std::vector<int16_t> synthesize(const InstrumentSource& ins) {
    std::vector<int16_t> values;
    std::string error;
    EXPECT_TRUE(SynthesizeSample(ins, 152.4, values, error)) << error;
    return values;
}

int signChanges(const std::vector<int16_t>& v, size_t from, size_t to) {
    int changes = 0;
    int last    = 0;
    for (size_t i = from; i < to; ++i) {
        const int s = v[i] > 0 ? 1 : v[i] < 0 ? -1 : 0;
        if (s != 0 && last != 0 && s != last)
            ++changes;
        if (s != 0)
            last = s;
    }
    return changes;
}

} // namespace

TEST(Synth, TheStepIsThePlayersForNoteAndTranspose) {
    EXPECT_EQ(NoteStep(49, 0), 194u);
    EXPECT_EQ(NoteStep(37, 0), 96u);
    EXPECT_EQ(NoteStep(61, 0), 388u);
    EXPECT_EQ(NoteStep(49, 1202), 254u);
    EXPECT_EQ(NoteStep(85, -6144), 388u);
}

TEST(Synth, AForwardLoopWrapsWithoutASeamAtTheSongsTuning) {
    // 16-bit, loop 11..339 (328 values) at transpose 1792: written C-5 sounds 2 x 152.4 Hz, which
    // the loop rounds to a whole number of cycles.
    InstrumentSource ins         = sineInstrument(LoopKind::Forward, 11, 339, 1792);
    ins.sixteenBit               = true;
    const std::vector<int16_t> v = synthesize(ins);
    ASSERT_EQ(v.size(), 340u);
    EXPECT_EQ(v[339], v[11]); // the value read at the wrap is the loop start's
    const double cycles = 2 * 152.4 / PlaybackRate(61, 1792) * 328;
    EXPECT_EQ(signChanges(v, 11, 339), 2 * static_cast<int>(cycles + 0.5));
    int peak = 0;
    for (int16_t x : v)
        peak = std::max(peak, std::abs(static_cast<int>(x)));
    EXPECT_NEAR(peak, 0.98 * 32767, 2);
}

TEST(Synth, APingPongLoopMirrorsAboutItsStart) {
    // A ping-pong loop from 300 to 1100: the wave before the loop is the loop's mirror image, so the
    // turn at either bound continues the wave.
    const InstrumentSource ins   = sineInstrument(LoopKind::PingPong, 300, 1100, 0);
    const std::vector<int16_t> v = synthesize(ins);
    ASSERT_EQ(v.size(), 1101u);
    for (size_t k = 1; k <= 300; ++k)
        ASSERT_EQ(v[300 - k], v[300 + k]) << k;
    int peak = 0;
    for (int16_t x : v)
        peak = std::max(peak, std::abs(static_cast<int>(x)));
    EXPECT_EQ(peak, 124); // 0.98 of 127
}

TEST(Synth, AOneShotEndsInSilence) {
    InstrumentSource ins;
    ins.end = 1000;
    RecipeStep noise;
    noise.kind = RecipeKind::Noise;
    ins.recipe.push_back(noise);
    const std::vector<int16_t> v = synthesize(ins);
    ASSERT_EQ(v.size(), 1001u);
    EXPECT_EQ(v[1000], 0);
    EXPECT_GT(signChanges(v, 0, 976), 200); // white noise, not a tone
}

TEST(Synth, AResonantFilterStaysStableAndSilenceIsRefused) {
    // A high-pass near the top of the band with almost no damping would run away without the
    // filter's limit; the result must still be a finite full-scale sample.
    InstrumentSource ins;
    ins.end = 888;
    RecipeStep noise;
    noise.kind       = RecipeKind::Noise;
    noise.highpassHz = 20000;
    noise.resonance  = 1.95;
    noise.decayMs    = 6;
    ins.recipe.push_back(noise);
    const std::vector<int16_t> v = synthesize(ins);
    int peak                     = 0;
    for (int16_t x : v)
        peak = std::max(peak, std::abs(static_cast<int>(x)));
    EXPECT_EQ(peak, 124);

    ins.recipe[0].gain = 0;
    std::vector<int16_t> values;
    std::string error;
    EXPECT_FALSE(SynthesizeSample(ins, 152.4, values, error));
    EXPECT_EQ(error, "the recipe gives silence");
}

// Every pitched note the song plays sounds within a few cents of the song's tuning: the loop grid's
// rounding of each wave and the player's step for the note (its bit 0 is cleared) both counted.
TEST(Synth, EveryNoteTheSongPlaysIsInTune) {
    SongSource song;
    std::string error;
    ASSERT_TRUE(ReadSongSource(std::string(QELV_SOURCE_DIR) + "/data/song", song, error)) << error;
    int pairs         = 0;
    double worstCents = 0;
    for (const InstrumentSource& ins : song.instruments) {
        if (ins.recipe.empty() || ins.recipe[0].kind != RecipeKind::Wave)
            continue; // drums: no pitch to hold
        const RecipeStep& wave           = ins.recipe[0];
        const std::vector<double> voices = WaveVoiceCycles(ins, wave, song.tuningHz);
        double mean                      = 0;
        for (double c : voices)
            mean += c / static_cast<double>(voices.size());
        std::vector<bool> played(97, false);
        for (const PatternSource& p : song.patterns)
            for (const std::vector<SourceCell>& row : p.rows)
                for (const SourceCell& cell : row)
                    if (cell.instrument == ins.number && cell.note >= 1 && cell.note <= 96)
                        played[cell.note] = true;
        for (int note = 1; note <= 96; ++note) {
            if (!played[static_cast<size_t>(note)])
                continue;
            const double sounding = PlaybackRate(note, ins.transpose) * mean;
            const double ideal    = song.tuningHz * std::pow(2.0, wave.octave + (note - 49) / 12.0);
            const double cents    = 1200.0 * std::log2(sounding / ideal);
            EXPECT_LE(std::abs(cents), 12.0)
                << "instrument " << ins.number << " note " << NoteName(static_cast<uint8_t>(note));
            worstCents = std::max(worstCents, std::abs(cents));
            ++pairs;
        }
    }
    EXPECT_GT(pairs, 60);
    RecordProperty("worst_cents", std::to_string(worstCents));
}
