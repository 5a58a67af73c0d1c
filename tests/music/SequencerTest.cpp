// The sequencer: row and order walking, pattern breaks and the wrap to restartOrder, rows without
// entries, instrument-only entries, key release, speed changes and the start of playback.
#include "SongFixture.h"

#include "music/ModuleFormat.h"
#include "music/Sequencer.h"

#include <gtest/gtest.h>

namespace {

// Orders {0, 1, 2} over patterns of 64, 16 and 8 rows on two channels; every row of every pattern
// carries a note on channel 1 whose number tells the pattern and row (so the row read is visible).
ModuleDescription ThreePatternSong() {
    ModuleDescription song = OnePatternSong(64, 2);
    // At speed 1 a row lasts one tick, so the cases below can name each row played by its tick,
    // counted from 0.
    song.initialSpeed      = 1;
    song.orders            = {0, 1, 2};
    // The restart order is not 0, so a wrap after the last order can be told from a start over at
    // the beginning.
    song.restartOrder      = 1;
    WriterPattern sixteen, eight;
    sixteen.rowCount = 16;
    eight.rowCount   = 8;
    song.patterns.push_back(sixteen);
    song.patterns.push_back(eight);
    for (uint32_t p = 0; p < 3; ++p)
        for (uint32_t r = 0; r < song.patterns[p].rowCount; ++r)
            Put(song, p, r, {1, static_cast<uint8_t>(1 + (p * 16 + r) % 96), 1, 0, 0, 0});
    return song;
}

// Repeats the formula in ThreePatternSong, so the two must change together. Pattern 1, row 15
// gives 1 + 31 = 32. The number alone doesn't settle the row, since pattern 0, row 31 has the same
// one; that is why the position is compared as well.
uint8_t NoteOf(uint32_t pattern, uint32_t row) {
    return static_cast<uint8_t>(1 + (pattern * 16 + row) % 96);
}

// Runs ticks and returns the positions the ticks read, with the note channel 1 received.
struct Step {
    uint16_t position;
    uint8_t note;
};
// The song must be the one last started: PlayerTick is given its player, but PlayerPosition takes
// no argument and reports the active one. Ticks are run directly, without mixing, so tempo and
// frame counts play no part.
std::vector<Step> RunTicks(LoadedSong& song, int ticks) {
    std::vector<Step> steps;
    for (int i = 0; i < ticks; ++i) {
        PlayerTick(song.player());
        steps.push_back({PlayerPosition(), song.channel(1).lastNote});
    }
    return steps;
}

uint16_t Pos(int32_t order, int32_t row) {
    return SongPosPack({order, row});
}

} // namespace

TEST(Sequencer, RowsAndPatternBreaksLeadThroughTheOrdersToTheRowsTheyName) {
    struct Break {
        uint32_t pattern, row;
        uint8_t channel, param; // a break on channel 1 takes the place of that row's note
    };
    struct Read {
        int tick;
        int32_t order, row; // the position the tick read
        int note;           // the note channel 1 then has, or -1 where it is not looked at
    };
    // In the 40-row case ticks 0 to 5 read rows 0 to 5 of order 0. The break there has parameter
    // 0x32, read as row 32 and not 50, so tick 6 is at order 1, row 32. Row 33 holds two breaks:
    // the order still moves on by one, and the row comes from the break on channel 1, so tick 8 is
    // at order 2, row 2.
    const struct {
        const char* what;
        int32_t startOrder;
        uint32_t secondPatternRows; // 16 unless a case needs more
        std::vector<Break> breaks;
        std::vector<Read> reads;
    } cases[] = {
        // clang-format off
        {"without a break each pattern ends after its row count; after the last order, restartOrder at row 0",
         0, 16, {},
         {{63, 0, 63, -1}, {64, 1, 0, NoteOf(1, 0)}, {79, 1, 15, -1}, {80, 2, 0, -1}, {87, 2, 7, -1},
          {88, 1, 0, -1}, {89, 1, 1, NoteOf(1, 1)}}},
        {"a break on the last row: the skipped rows are walked, the named one is read",
         0, 16, {{0, 63, 0, 0x15}},
         {{64, 1, 15, NoteOf(1, 15)}}},
        {"the parameter is two decimal digits; order + 1 once, at the row of the row's last break",
         0, 40, {{0, 5, 0, 0x32}, {1, 33, 0, 0x10}, {1, 33, 1, 0x02}},
         {{6, 1, 32, -1}, {7, 1, 33, -1}, {8, 2, 2, -1}}},
        {"a break on the last order continues at restartOrder, at the row it names",
         2, 16, {{2, 3, 0, 0x05}},
         {{3, 2, 3, -1}, {4, 1, 5, NoteOf(1, 5)}}},
        {"a break beyond the next pattern's end starts at its last row and goes on to the next order",
         1, 16, {{1, 0, 0, 0x50}},
         {{1, 2, 7, NoteOf(2, 7)}, {2, 1, 0, -1}}},
        // clang-format on
    };
    for (const auto& c : cases) {
        ModuleDescription description    = ThreePatternSong();
        // Only the row count changes; rows 16 and up get no notes, which is why the 40-row case
        // looks at positions alone.
        description.patterns[1].rowCount = c.secondPatternRows;
        for (const Break& b : c.breaks) {
            auto& rows = description.patterns[b.pattern].rows;
            // A row may hold one entry for a channel, so the note gives way to the break. rows can
            // be shorter than rowCount once the count is raised above, so the index is tested
            // before use.
            if (b.channel == 1 && b.row < rows.size())
                std::erase_if(rows[b.row], [](const WriterEntry& e) { return e.channel == 1; });
            Put(description, b.pattern, b.row, {b.channel, 0, 0, 0, 13, b.param});
        }
        LoadedSong song(description);
        PlayerStart(c.startOrder);
        // The last read sets how many ticks run, so the reads of a case must be listed in rising
        // tick order, or the indexing below would run past the end of steps.
        const std::vector<Step> steps = RunTicks(song, c.reads.back().tick + 1);
        for (const Read& r : c.reads) {
            EXPECT_EQ(steps[r.tick].position, Pos(r.order, r.row)) << c.what << ", tick " << r.tick;
            if (r.note >= 0) {
                EXPECT_EQ(steps[r.tick].note, r.note) << c.what << ", tick " << r.tick;
            }
        }
    }
}

TEST(Sequencer, SpeedSetsTheRowLengthFromTheRowOnWhichItChanges) {
    ModuleDescription description = OnePatternSong(8, 1);
    // Effect 15 with parameter 3 sets the speed, which already holds for the row that carries it:
    // 6 ticks for row 0, 3 each for rows 1 and 2, and 2 of row 3 make up the 14 run below.
    Put(description, 0, 1, {0, 0, 0, 0, 15, 3});
    LoadedSong song(description);
    PlayerStart(0);
    std::vector<uint16_t> positions;
    for (int i = 0; i < 14; ++i) {
        PlayerTick(song.player());
        positions.push_back(PlayerPosition());
    }
    // Row 0 is read by tick 1 and lasts 6 ticks; row 1 (speed 3) by tick 7 and lasts 3.
    const std::vector<uint16_t> expected = {0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3};
    EXPECT_EQ(positions, expected);
}

TEST(Sequencer, RowWithoutAnEntryKeepsTheSamplePlaying) {
    ModuleDescription description = OnePatternSong(8, 1);
    Put(description, 0, 0, {0, 49, 1, 0, 0, 0});
    LoadedSong song(description);
    PlayerStart(0);
    std::vector<int32_t> out(2 * 4000);
    PlayerMix(4000, out.data()); // rows 0 to 4
    EXPECT_EQ(song.channel(0).active, 1);
    // Note 49 has period 0 and so a step of 194 / 1024 value a frame, which puts the position near
    // 757 after 4000 frames.
    EXPECT_GT(song.channel(0).posInt, 700) << "moved on without a restart";
    EXPECT_NE(out[7998], 0);
}

TEST(Sequencer, InstrumentWithoutANoteResetsVolumeAndEnvelopesButNotTheSample) {
    ModuleDescription description                       = OnePatternSong(8, 1);
    description.instruments[0].samples[0].defaultVolume = 50;
    description.instruments[0].volumeEnvelope.last      = 1;
    // Point 0 lasts 100 ticks, far more than the 13 run here, so the envelope stays on it and
    // volEnvTick is what shows the restart.
    description.instruments[0].volumeEnvelope.points[0] = {100, 64};
    description.instruments[0].volumeEnvelope.points[1] = {0, 0};
    Put(description, 0, 0, {0, 49, 1, 0, 0, 0});
    Put(description, 0, 1, {0, 0, 0, 0, 12, 20});
    Put(description, 0, 2, {0, 0, 1, 0, 0, 0});
    LoadedSong song(description);
    PlayerStart(0);
    for (int i = 0; i < 12; ++i)
        PlayerTick(song.player());
    Channel& c = song.channel(0);
    EXPECT_EQ(c.volume, 20);
    EXPECT_GT(c.volEnvTick, 0);
    // Marks the position by hand: a restart of the sample would show as a changed restartPos or
    // posInt after the next tick.
    c.restartPos = -1;
    c.posInt     = 777;
    PlayerTick(song.player()); // row 2
    EXPECT_EQ(c.volume, 50);
    EXPECT_EQ(c.volEnvPoint, 0u);
    EXPECT_EQ(c.volEnvTick, 1) << "restarted at 0 and advanced by this tick";
    EXPECT_EQ(c.restartPos, -1);
    EXPECT_EQ(c.posInt, 777);
}

TEST(Sequencer, AnEntryNamingAnInstrumentOrSampleThatIsNotThereLeavesTheChannelPlaying) {
    // Row 0 starts note 49 with instrument 1 (period 0); row 1's entry is to be ignored.
    const struct {
        const char* what;
        void (*spoil)(ModuleDescription&);
        WriterEntry row1;
    } cases[] = {
        {"an instrument above the count",
         [](ModuleDescription& d) {
             d.instruments.push_back(SingleSampleInstrument(ConstantSample(50)));
             // The transpose makes a wrong pick visible: note 49 on this instrument would have
             // period -256 instead of 0.
             d.instruments[1].samples[0].transpose = 256;
             d.instrumentCount                     = 1; // instrument 2 exists but is not valid
         },
         {0, 49, 2, 0, 0, 0}},
        {"a note whose sample is missing",
         [](ModuleDescription& d) {
             d.instruments[0].noteSample[60] = 5; // note 61 maps to a sample that does not exist
         },
         {0, 61, 1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        ModuleDescription description = OnePatternSong(8, 1);
        c.spoil(description);
        Put(description, 0, 0, {0, 49, 1, 0, 0, 0});
        Put(description, 0, 1, c.row1);
        LoadedSong song(description);
        ASSERT_EQ(PlayerLoadError(), nullptr) << c.what;
        PlayerStart(0);
        // Six ticks play row 0; the seventh reads row 1.
        for (int i = 0; i < 7; ++i)
            PlayerTick(song.player());
        EXPECT_EQ(song.channel(0).instrument, 1) << c.what;
        EXPECT_EQ(song.channel(0).period, 0) << c.what << ": instrument 1's sample, note 49";
        EXPECT_EQ(song.channel(0).active, 1) << c.what;
    }
}

TEST(Sequencer, KeyOffNoteReleasesAndKeyOffEffectStillLetsItsNotePlay) {
    ModuleDescription description = OnePatternSong(8, 1);
    Put(description, 0, 0, {0, 49, 1, 0, 0, 0});
    // Effect 20 with parameter 0 releases the key on the same row that starts note 61. The checks
    // after that row want both: the new period, and a key that is off.
    Put(description, 0, 1, {0, 61, 0, 0, 20, 0});
    Put(description, 0, 2, {0, 49, 1, 0, 0, 0});
    Put(description, 0, 3, {0, NoteKeyOff, 0, 0, 0, 0});
    LoadedSong song(description);
    PlayerStart(0);
    Channel& c = song.channel(0);
    PlayerTick(song.player());
    EXPECT_EQ(c.keyOn, 1);
    for (int i = 0; i < 6; ++i)
        PlayerTick(song.player());
    EXPECT_EQ(c.keyOn, 0);
    // An octave is 12 * 256 = 3072 and higher notes have lower periods, so note 61 is at -3072.
    EXPECT_EQ(c.period, -3072) << "note 61 started";
    EXPECT_EQ(c.fadeVolume, 0) << "no volume envelope: silenced";
    for (int i = 0; i < 6; ++i)
        PlayerTick(song.player());
    EXPECT_EQ(c.keyOn, 1);
    EXPECT_EQ(c.fadeVolume, 32768);
    for (int i = 0; i < 6; ++i)
        PlayerTick(song.player());
    EXPECT_EQ(c.keyOn, 0);
    // Played as a note, 97 would give a period of (49 - 97) * 256 = -12288.
    EXPECT_EQ(c.period, 0) << "a note 97 is never played";
    EXPECT_EQ(c.lastNote, 49);
}

TEST(Sequencer, NewInstrumentSetsPanUnlessTheSongKeepsChannelPans) {
    for (uint16_t flags : {uint16_t{0}, uint16_t{2}}) {
        ModuleDescription description                    = OnePatternSong(8, 1);
        description.flags                                = flags;
        description.channelPan[0]                        = 10;
        description.instruments[0].samples[0].defaultPan = 200;
        Put(description, 0, 0, {0, 49, 1, 0, 0, 0});
        LoadedSong song(description);
        PlayerStart(0);
        PlayerTick(song.player());
        // With flag 2 the channel keeps its 10; without it the sample's 200 replaces it.
        EXPECT_EQ(song.channel(0).pan, flags ? 10 : 200);
    }
}

TEST(Sequencer, NoteStartsForwardWhateverTheFileSaysOfTheMixersBackwardsBit) {
    // Bit 5 of a sample's flags belongs to the mixer; a file that sets it must not start the note
    // moving backwards (a one-shot would end unheard, a loop would bounce outside its bounds).
    for (uint8_t flags : {uint8_t{32}, uint8_t{WriterSampleLoop | 32},
                          uint8_t{WriterSampleLoop | WriterSamplePingPong | 32}}) {
        ModuleDescription description = OnePatternSong(8, 1);
        WriterSample sample =
            MakeSample(2000, flags, [](uint32_t i) { return static_cast<int>(i % 100) + 1; });
        sample.loopStart           = 100;
        description.instruments[0] = SingleSampleInstrument(sample);
        Put(description, 0, 0, {0, 49, 1, 0, 0, 0});
        LoadedSong song(description);
        ASSERT_EQ(PlayerLoadError(), nullptr);
        PlayerStart(0);
        std::vector<int32_t> out(2 * 1000);
        PlayerMix(1000, out.data());
        const Channel& c = song.channel(0);
        ASSERT_EQ(c.active, 1) << int{flags};
        EXPECT_EQ(c.sampleFlags & 32, 0) << int{flags};
        // Moving forward, the bound ahead is the sample's end; on the way back through a loop it
        // would be the loop start, 100.
        EXPECT_EQ(c.boundAhead, 2000) << int{flags};
        // 1000 frames at a step of 194 / 1024 reach about position 189, past the loop start and
        // far from the end, so no wrap or turn has happened yet.
        EXPECT_GT(c.posInt, 100) << int{flags};
        EXPECT_LT(c.posInt, 2000) << int{flags};
        EXPECT_NE(out[2 * 999], 0) << int{flags};
        PlayerStop();
    }
}
