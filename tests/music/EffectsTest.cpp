// Every effect's and volume command's row and tick behaviour, as a table: a note starts on row 0
// (volume 32 through the volume column, period 0), the case's entries stand on rows 1 (and 2), and
// one channel field is read after each of the six ticks of the last of those rows.
#include "SongFixture.h"

#include "music/Effects.h"
#include "music/ModuleFormat.h"
#include "music/Sequencer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Names the value a case checks, so that the table can hold the choice as data. Speed and Tempo
// are taken from the player, the others from channel 0. A new enumerator needs its own branch in
// Read, or its cases would read 0.
enum class Field { Volume, TickPeriod, Pan, Restart, MixVolume, Speed, Tempo, VibratoSpeed };

// The cases fill this by position, so the order of the members is part of the table's meaning.
// Since row1 and row2 have the same type, swapping them would still compile and would put the
// entries on the wrong rows.
struct EffectCase {
    // Becomes part of the test's name through the generator at the end of the table, so it has to
    // be unique and made of letters, digits and underscores, as GoogleTest requires.
    const char* name;
    std::vector<WriterEntry> row1;
    // An entry on the other channel is enough to move the reading to row 2.
    // VolumeColumnSlideGoesOnWithoutAnEntry places {1, 0, 0, 0, 12, 0} there, which leaves channel
    // 0 without an entry while its slide is watched.
    std::vector<WriterEntry> row2; // when not empty, the ticks of row 2 are read
    Field field;
    // The first value belongs to the tick that reads the row, the rest to the ticks after it. A
    // volume column of 0x63 therefore expects 32 first and loses 3 on the later ticks: 29, 26, 23,
    // 20, 17.
    std::vector<int32_t> expected; // after each tick of the row read
};

// Brings the fields to int32_t so that one vector type serves the whole table. The test calls it
// right after PlayerTick, before it clears restartPos, because a restart request would otherwise
// be lost.
int32_t Read(LoadedSong& song, Field field) {
    const Channel& c = song.channel(0);
    switch (field) {
    case Field::Volume:
        return c.volume;
    case Field::TickPeriod:
        // The pitch including the passing offsets of arpeggio and vibrato. A semitone is 256 units
        // and a higher note has a smaller period, so arpeggio 0x37 reads 0, then -3 * 256 = -768,
        // then -7 * 256 = -1792.
        return c.tickPeriod;
    case Field::Pan:
        return c.pan;
    case Field::Restart:
        // Reduced to 1 or 0, since the cases ask whether the note restarted on a tick and not at
        // which position; -1 stands for no restart.
        return c.restartPos != -1;
    case Field::MixVolume:
        // Not on the scale of volume: with the channel's volume at 32 and the note still sounding,
        // the cases expect 64 here. Key-off shows in this field as 0.
        return c.mixVolume;
    case Field::Speed:
        return song.player().speed;
    case Field::Tempo:
        return static_cast<int32_t>(song.player().tempo);
    case Field::VibratoSpeed:
        // Holds four times the speed digit of the command: effect 4 with 0x48 reads 16, and volume
        // column 0xA3 reads 12.
        return c.vibratoSpeed;
    }
    // Reached only for a value that is none of the enumerators; without it such a value would run
    // off the end of a function that must return something.
    return 0;
}

// Adds no state of its own. GoogleTest builds a new object for each case, and the test body builds
// a new song, so effect memories cannot pass from one case to the next.
class EffectTable : public ::testing::TestWithParam<EffectCase> {};

// Shorthand for an entry on channel 0.
WriterEntry E(uint8_t effect, uint8_t param, uint8_t note = 0, uint8_t volume = 0, uint8_t instrument = 0) {
    // The arguments come in another order than the members, with the effect first because most
    // cases need little else. E(3, 0x0C, 51) becomes {0, 51, 0, 0, 3, 0x0C}: channel 0, note 51,
    // no instrument, no volume command, effect 3.
    return {0, note, instrument, volume, effect, param};
}
// Leaves effect and parameter at 0, which ArpeggioWithParameterZeroDoesNothing shows to be without
// effect, so what is read comes from the volume column alone.
WriterEntry V(uint8_t volume) {
    return {0, 0, 0, volume, 0, 0};
}

} // namespace

// Plays up to the row under test, then ticks through it one step at a time and compares the whole
// sequence of readings, so a value that is right at the end but wrong on the way still fails.
TEST_P(EffectTable, RowAndTickBehaviour) {
    const EffectCase& c           = GetParam();
    ModuleDescription description = OnePatternSong(8, 2);
    // Note 49 is the one with period 0, which lets the table give pitches as plain offsets: note
    // 51 is -512 and note 61 is -3072. Volume column 0x30 sets 0x30 - 0x10 = 32.
    Put(description, 0, 0, {0, 49, 1, 0x30, 0, 0});
    for (const WriterEntry& e : c.row1)
        Put(description, 0, 1, e);
    for (const WriterEntry& e : c.row2)
        Put(description, 0, 2, e);
    LoadedSong song(description);
    // Has to follow the loading, because it is handed only a position and no player.
    PlayerStart(0);
    // Rows to play before the one that is read: row 0 alone, or rows 0 and 1 when the case fills
    // row 2.
    const int rowsBefore = c.row2.empty() ? 1 : 2;
    // Counts on 6 ticks a row, so 6 or 12 ticks are skipped. A case that changes the speed on row
    // 1 can therefore not use row 2.
    for (int t = 0; t < 6 * rowsBefore; ++t) {
        PlayerTick(song.player());
        song.channel(0).restartPos = -1; // as the mixer takes it
    }
    // The last skipped tick still belongs to the row before, and the next PlayerTick reads the row
    // under test. A wrong tick count stops the case here instead of giving shifted readings.
    ASSERT_EQ(song.player().row, static_cast<uint32_t>(rowsBefore - 1));
    std::vector<int32_t> seen;
    for (size_t t = 0; t < c.expected.size(); ++t) {
        PlayerTick(song.player());
        seen.push_back(Read(song, c.field));
        // Without this a single restart would read as 1 on the following ticks too, and the
        // pattern 0, 0, 1, 0, 0, 1 of a retrigger could not be told apart.
        song.channel(0).restartPos = -1;
    }
    EXPECT_EQ(seen, c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Effects, EffectTable, ::testing::Values(
    EffectCase{"ArpeggioCyclesThroughItsThreeOffsets",   {E(0, 0x37)}, {}, Field::TickPeriod, {0, -768, -1792, 0, -768, -1792}},
    EffectCase{"ArpeggioWithParameterZeroDoesNothing",   {E(0, 0x00)}, {}, Field::TickPeriod, {0, 0, 0, 0, 0, 0}},
    EffectCase{"ArpeggioContinuesOverRowsWithoutNotes",  {E(0, 0x37)}, {E(0, 0x37)}, Field::TickPeriod, {0, -768, -1792, 0, -768, -1792}},
    EffectCase{"PortamentoUpOneSemitoneEachLaterTick",   {E(1, 0x10)}, {}, Field::TickPeriod, {0, -256, -512, -768, -1024, -1280}},
    EffectCase{"PortamentoUpStopsAtPeriodMin",           {E(1, 0xFF)}, {}, Field::TickPeriod, {0, -4080, -8160, -12240, -16320, -18432}},
    EffectCase{"PortamentoDownOneSemitoneEachLaterTick", {E(2, 0x10)}, {}, Field::TickPeriod, {0, 256, 512, 768, 1024, 1280}},
    EffectCase{"PortamentoZeroRepeatsTheLastSpeed",      {E(2, 0x01)}, {E(2, 0)}, Field::TickPeriod, {80, 96, 112, 128, 144, 160}},
    EffectCase{"TonePortamentoStopsExactlyAtTheTarget",  {E(3, 0x0C, 51)}, {}, Field::TickPeriod, {0, -192, -384, -512, -512, -512}},
    EffectCase{"TonePortamentoZeroKeepsTheSpeed",        {E(3, 0x0C, 51)}, {E(3, 0, 49)}, Field::TickPeriod, {-512, -320, -128, 0, 0, 0}},
    EffectCase{"VibratoFollowsTheSineFromPositionZero",  {E(4, 0x48)}, {}, Field::TickPeriod, {0, 0, 48, 96, 144, 180}},
    EffectCase{"VibratoWithoutDepthLeavesThePitch",      {E(4, 0x40)}, {}, Field::TickPeriod, {0, 0, 0, 0, 0, 0}},
    // Row 2 reads the wave at 150 to 240, its negative half, then at 14: floor(wave * 4 / 8) rounds down.
    EffectCase{"VibratoRoundsTheNegativeHalfDown",       {E(4, 0xF1)}, {E(4, 0)}, Field::TickPeriod, {-17, -17, -31, -29, -12, 11}},
    EffectCase{"TonePortamentoWithVolumeSlideMovesBoth", {E(3, 0x0C, 51)}, {E(5, 0x02)}, Field::Volume, {32, 30, 28, 26, 24, 22}},
    EffectCase{"TonePortamentoWithVolumeSlidePitch",     {E(3, 0x0C, 53)}, {E(5, 0x02)}, Field::TickPeriod, {-960, -1024, -1024, -1024, -1024, -1024}},
    EffectCase{"VibratoWithVolumeSlideMovesBoth",        {E(4, 0x48)}, {E(6, 0x20)}, Field::Volume, {32, 34, 36, 38, 40, 42}},
    EffectCase{"VibratoWithVolumeSlidePitch",            {E(4, 0x48)}, {E(6, 0x20)}, Field::TickPeriod, {212, 212, 236, 252, 256, 252}},
    EffectCase{"SetPanning",                             {E(8, 0x40)}, {}, Field::Pan, {64, 64, 64, 64, 64, 64}},
    EffectCase{"SampleOffsetRestartsTheNoteThere",       {E(9, 0x02, 49)}, {}, Field::Restart, {1, 0, 0, 0, 0, 0}},
    EffectCase{"VolumeSlideDownBy15",                    {E(10, 0x0F)}, {}, Field::Volume, {32, 17, 2, 0, 0, 0}},
    EffectCase{"VolumeSlideUpBy15",                      {E(10, 0xF0)}, {}, Field::Volume, {32, 47, 62, 64, 64, 64}},
    EffectCase{"VolumeSlideWithBothNibblesGoesUp",       {E(10, 0x2F)}, {}, Field::Volume, {32, 34, 36, 38, 40, 42}},
    EffectCase{"VolumeSlideZeroRepeatsTheLast",          {E(10, 0x03)}, {E(10, 0)}, Field::Volume, {17, 14, 11, 8, 5, 2}},
    EffectCase{"SetVolumeLimitsTo64",                    {E(12, 80)}, {}, Field::Volume, {64, 64, 64, 64, 64, 64}},
    EffectCase{"SetVolumeOverridesTheVolumeColumn",      {E(12, 10, 0, 0x40)}, {}, Field::Volume, {10, 10, 10, 10, 10, 10}},
    EffectCase{"SetSpeed31",                             {E(15, 31)}, {}, Field::Speed, {31, 31, 31, 31, 31, 31}},
    EffectCase{"SetTempo32",                             {E(15, 32)}, {}, Field::Tempo, {32, 32, 32, 32, 32, 32}},
    EffectCase{"SpeedOrTempoZeroDoesNothing",            {E(15, 0)}, {}, Field::Tempo, {125, 125, 125, 125, 125, 125}},
    EffectCase{"KeyOffWithoutEnvelopeSilencesAtOnce",    {E(20, 0)}, {}, Field::MixVolume, {0, 0, 0, 0, 0, 0}},
    EffectCase{"KeyOffWithANonzeroParameterDoesNothing", {E(20, 1)}, {}, Field::MixVolume, {64, 64, 64, 64, 64, 64}},
    EffectCase{"MultiRetriggerEveryIntervalPlusOneTicks",{E(27, 0x02)}, {}, Field::Restart, {0, 0, 1, 0, 0, 1}},
    EffectCase{"MultiRetriggerIntervalZeroEveryTick",    {E(27, 0x10)}, {}, Field::Restart, {1, 1, 1, 1, 1, 1}},
    EffectCase{"MultiRetriggerHalvesTheVolume",          {E(27, 0x72)}, {}, Field::Volume, {32, 32, 16, 16, 16, 8}},
    EffectCase{"MultiRetriggerCounterCarriesOverRows",   {E(27, 0x04)}, {E(27, 0)}, Field::Restart, {0, 0, 0, 1, 0, 0}},
    EffectCase{"FinePortamentoUpOnceOnTheRow",           {E(37, 4)}, {}, Field::TickPeriod, {-64, -64, -64, -64, -64, -64}},
    EffectCase{"FinePortamentoDownOnceOnTheRow",         {E(38, 4)}, {}, Field::TickPeriod, {64, 64, 64, 64, 64, 64}},
    EffectCase{"FinePortamentoZeroRepeatsTheLast",       {E(38, 4)}, {E(38, 0)}, Field::TickPeriod, {128, 128, 128, 128, 128, 128}},
    EffectCase{"FineVolumeUpOnceOnTheRow",               {E(46, 5)}, {}, Field::Volume, {37, 37, 37, 37, 37, 37}},
    EffectCase{"FineVolumeDownOnceOnTheRow",             {E(47, 5)}, {}, Field::Volume, {27, 27, 27, 27, 27, 27}},
    EffectCase{"NoteCutOnItsTick",                       {E(48, 3)}, {}, Field::Volume, {32, 32, 32, 0, 0, 0}},
    EffectCase{"NoteCutZeroNeverCuts",                   {E(48, 0)}, {}, Field::Volume, {32, 32, 32, 32, 32, 32}},
    EffectCase{"NoteDelayStartsTheNoteOnItsTick",        {E(49, 2, 61)}, {}, Field::TickPeriod, {0, 0, -3072, -3072, -3072, -3072}},
    EffectCase{"NoteDelayedKeepsTheVolume",              {E(49, 2, 61, 0, 1)}, {}, Field::Volume, {32, 32, 32, 32, 32, 32}},
    EffectCase{"NoteDelayZeroStartsAtOnce",              {E(49, 0, 61)}, {}, Field::TickPeriod, {-3072, -3072, -3072, -3072, -3072, -3072}},
    EffectCase{"NoteDelayWithoutANoteReplaysTheLast",    {E(49, 1)}, {}, Field::Restart, {0, 1, 0, 0, 0, 0}},
    EffectCase{"UnusedEffectNumberDoesNothing",          {E(7, 0x55)}, {}, Field::Volume, {32, 32, 32, 32, 32, 32}},
    EffectCase{"EffectAbove51IsIgnored",                 {E(60, 0x55)}, {}, Field::Volume, {32, 32, 32, 32, 32, 32}},
    EffectCase{"VolumeColumn5xSets64",                   {V(0x57)}, {}, Field::Volume, {64, 64, 64, 64, 64, 64}},
    EffectCase{"VolumeColumn10Sets0",                    {V(0x10)}, {}, Field::Volume, {0, 0, 0, 0, 0, 0}},
    EffectCase{"VolumeColumn4FSets63",                   {V(0x4F)}, {}, Field::Volume, {63, 63, 63, 63, 63, 63}},
    EffectCase{"VolumeColumnSlideDown",                  {V(0x63)}, {}, Field::Volume, {32, 29, 26, 23, 20, 17}},
    EffectCase{"VolumeColumnSlideUp",                    {V(0x7A)}, {}, Field::Volume, {32, 42, 52, 62, 64, 64}},
    EffectCase{"VolumeColumnSlideGoesOnWithoutAnEntry",  {V(0x63)}, {{1, 0, 0, 0, 12, 0}}, Field::Volume, {17, 14, 11, 8, 5, 2}},
    EffectCase{"VolumeColumnSlideEndsWithAnEntry",       {V(0x63)}, {E(0, 0, 49)}, Field::Volume, {17, 17, 17, 17, 17, 17}},
    EffectCase{"VolumeColumnFineDown",                   {V(0x85)}, {}, Field::Volume, {27, 27, 27, 27, 27, 27}},
    EffectCase{"VolumeColumnFineUp",                     {V(0x95)}, {}, Field::Volume, {37, 37, 37, 37, 37, 37}},
    EffectCase{"VolumeColumnSetsVibratoSpeed",           {V(0xA3)}, {}, Field::VibratoSpeed, {12, 12, 12, 12, 12, 12}},
    EffectCase{"VolumeColumnVibratoSpeedZeroKeepsIt",    {E(4, 0x48)}, {V(0xA0)}, Field::VibratoSpeed, {16, 16, 16, 16, 16, 16}},
    EffectCase{"VolumeColumnVibratoUsesTheMemories",     {E(4, 0x48)}, {V(0xB0)}, Field::TickPeriod, {212, 212, 236, 252, 256, 252}},
    EffectCase{"VolumeColumnC8SetsPan136",               {V(0xC8)}, {}, Field::Pan, {136, 136, 136, 136, 136, 136}},
    EffectCase{"VolumeColumnPanSlideLeft",               {V(0xD4)}, {}, Field::Pan, {128, 124, 120, 116, 112, 108}},
    EffectCase{"VolumeColumnPanSlideRight",              {V(0xE9)}, {}, Field::Pan, {128, 137, 146, 155, 164, 173}},
    EffectCase{"VolumeColumnTonePortamento",             {E(3, 0x0C, 51)}, {{0, 49, 0, 0xF0, 0, 0}}, Field::TickPeriod, {-512, -320, -128, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<EffectCase>& param) { return std::string(param.param.name); });
// clang-format on

TEST(Effects, RetriggerVolumeCodes) {
    // clang-format off
    const int32_t expected[16] = {40, 39, 38, 36, 32, 24, 25, 20, 40, 41, 42, 44, 48, 56, 60, 64};
    // clang-format on
    for (uint8_t code = 0; code < 16; ++code)
        EXPECT_EQ(RetrigVolume(40, code), expected[code]) << int{code};
    // Code 5 takes 16 away, as 40 to 24 in the table shows, so 3 would become -13; the result
    // stops at 0.
    EXPECT_EQ(RetrigVolume(3, 5), 0);
    // A volume that 8 does not divide shows the rounding. Adding a truncated half and a truncated
    // eighth would give 3 + 0 = 3, which agrees with the other way at 40 but not here.
    EXPECT_EQ(RetrigVolume(7, 6), 4) << "five eighths: (7 + 1) / 2";
}

TEST(Effects, EveryCommandSlotHoldsBothHandlers) {
    // A command without behaviour still needs two functions that do nothing; a null pointer in
    // either place fails.
    for (const CommandPair& pair : EffectCommands) {
        EXPECT_NE(pair.row, nullptr);
        EXPECT_NE(pair.tick, nullptr);
    }
    for (const CommandPair& pair : VolumeCommands) {
        EXPECT_NE(pair.row, nullptr);
        EXPECT_NE(pair.tick, nullptr);
    }
}
