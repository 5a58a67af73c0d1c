// The channel update: envelope walks (interpolation, sustain, loop, release), the volume chain and
// fade-out, the panning envelope's room and the auto-vibrato's sweep.
#include "SongFixture.h"

#include "music/ChannelUpdate.h"
#include "music/Envelope.h"
#include "music/Sequencer.h"

#include <gtest/gtest.h>

namespace {

std::vector<int32_t> Walk(const EnvelopeShape& shape, int ticks, bool keyOn) {
    uint32_t point = 0;
    uint16_t tick  = 0;
    std::vector<int32_t> values;
    for (int i = 0; i < ticks; ++i)
        values.push_back(EnvelopeStep(shape, &point, &tick, keyOn));
    return values;
}

// Runs the sequencer for ticks ticks and returns channel 0's mixVolume after each.
std::vector<int32_t> MixVolumes(LoadedSong& song, int ticks) {
    std::vector<int32_t> volumes;
    for (int i = 0; i < ticks; ++i) {
        PlayerTick(song.player());
        volumes.push_back(song.channel(0).mixVolume);
    }
    return volumes;
}

} // namespace

TEST(Envelope, LoopTakesEffectOneTickAfterTheLoopEnd) {
    const EnvelopePoint points[12] = {{2, 0}, {2, 64}, {2, 32}, {0, 10}};
    const EnvelopeShape shape{3, 255, 0, 2, points};
    EXPECT_EQ(Walk(shape, 11, true), (std::vector<int32_t>{0, 32, 64, 48, 32, 32, 64, 48, 32, 32, 64}));
}

TEST(Envelope, HoldsAtTheLastPointAndWithoutAnEnvelopeUsesTheFirstValue) {
    const EnvelopePoint points[12] = {{1, 10}, {3, 40}};
    EXPECT_EQ(Walk({1, 255, 0, 255, points}, 5, false), (std::vector<int32_t>{10, 40, 40, 40, 40}));
    EXPECT_EQ(Walk({0, 255, 0, 255, points}, 3, false), (std::vector<int32_t>{10, 10, 10}));
}

TEST(Envelope, LoopEndingOnTheLastPointNeverLoops) {
    const EnvelopePoint points[12] = {{1, 0}, {1, 64}};
    EXPECT_EQ(Walk({1, 255, 0, 1, points}, 4, false), (std::vector<int32_t>{0, 64, 64, 64}));
}

TEST(Envelope, InterpolationIsExactForAnyPointTheImageCanHold) {
    // 16-bit values and tick counts at their limits: (65535 - 0) * 65534 needs more than 32 bits.
    const EnvelopePoint points[12] = {{65535, 0}, {0, 65535}};
    const EnvelopeShape shape{1, 255, 0, 255, points};
    uint32_t point = 0;
    uint16_t tick  = 65534;
    EXPECT_EQ(EnvelopeStep(shape, &point, &tick, false), 65534);
    EXPECT_EQ(point, 1u);
    EXPECT_EQ(tick, 0);
}

TEST(Envelope, SustainHoldsWhileKeyedThenTheReleaseRunsOnAndFadesAtOnce) {
    // Points (3, 64), (1, 45), (0, 0), sustain at 1; fadeout 65535: 64, 58, 52, then 45 while the
    // key is held, 45 on the release tick, 0 from the next. mixVolume is twice the value.
    ModuleDescription description       = OnePatternSong(8, 1);
    WriterInstrument& instrument        = description.instruments[0];
    instrument.fadeout                  = 65535;
    instrument.volumeEnvelope.last      = 2;
    instrument.volumeEnvelope.sustain   = 1;
    instrument.volumeEnvelope.points[0] = {3, 64};
    instrument.volumeEnvelope.points[1] = {1, 45};
    instrument.volumeEnvelope.points[2] = {0, 0};
    description.initialSpeed            = 8;
    Put(description, 0, 0, {0, 49, 1, 0, 0, 0});
    Put(description, 0, 1, {0, NoteKeyOff, 0, 0, 0, 0});
    LoadedSong song(description);
    PlayerStart(0);
    EXPECT_EQ(MixVolumes(song, 10), (std::vector<int32_t>{128, 116, 104, 90, 90, 90, 90, 90, 90, 0}));
}

TEST(Envelope, KeyReleaseWithoutAVolumeEnvelopeSilencesAtOnce) {
    ModuleDescription description = OnePatternSong(8, 1);
    description.initialSpeed      = 2;
    Put(description, 0, 0, {0, 49, 1, 0, 0, 0});
    Put(description, 0, 1, {0, 0, 0, 0, 20, 0});
    LoadedSong song(description);
    PlayerStart(0);
    EXPECT_EQ(MixVolumes(song, 4), (std::vector<int32_t>{128, 128, 0, 0}));
    EXPECT_EQ(song.channel(0).active, 1) << "silenced, not stopped";
}

class ChannelUpdateDirect : public ::testing::Test {
  protected:
    void SetUp() override {
        description.instruments[0].fadeout = 10000;
        song                               = std::make_unique<LoadedSong>(description);
        record = reinterpret_cast<const InstrumentRecord*>(song->player().header.instrumentTable[0]);
        song->player().songVolume = 64;
        channel.instrumentRec     = record;
        channel.fadeVolume        = 32768;
        channel.keyOn             = 1;
    }
    // One update with fresh tick values, as PlayerTick gives them.
    void update(uint8_t volume = 64, uint8_t pan = 128) {
        channel.tickVolume = volume;
        channel.tickPan    = pan;
        channel.tickPeriod = 0;
        UpdateChannel(song->player(), channel);
    }
    ModuleDescription description = OnePatternSong();
    std::unique_ptr<LoadedSong> song;
    const InstrumentRecord* record = nullptr;
    Channel channel{};
};

TEST_F(ChannelUpdateDirect, VolumeChainScalesToAtMost128) {
    update();
    EXPECT_EQ(channel.mixVolume, 128);
    channel.fadeVolume = 16384;
    update();
    EXPECT_EQ(channel.mixVolume, 64);
    PlayerSetVolume(32);
    channel.fadeVolume = 32768;
    update(64);
    EXPECT_EQ(channel.mixVolume, 64);
    PlayerSetVolume(64);
    song->player().songVolume = 16;
    update(40);
    EXPECT_EQ(channel.mixVolume, 20);
    EXPECT_EQ(channel.step, 194) << "period 0";
}

TEST_F(ChannelUpdateDirect, FadeOutCountsFromTheTickAfterTheRelease) {
    channel.keyOn = 0;
    std::vector<int32_t> volumes;
    for (int i = 0; i < 5; ++i) {
        update();
        volumes.push_back(channel.mixVolume);
    }
    // Fade 32768, 22768, 12768, 2768, 0 (each tick's product uses the value before the drop).
    EXPECT_EQ(volumes, (std::vector<int32_t>{128, 88, 49, 10, 0}));
}

TEST_F(ChannelUpdateDirect, PanEnvelopeMovesWithinTheRoomToTheNearerEdge) {
    auto* points = const_cast<EnvelopePoint*>(record->panEnv); // the image is writable, as loaded
    struct Case {
        uint16_t value;
        uint8_t pan;
        uint8_t expected;
    };
    // clang-format off
    const Case cases[] = {
        {64, 128, 255},
        {64,   0,   0},
        { 0, 200, 145},
        { 0, 128,   1},
        {32,  77,  77},
        {48, 100, 150},
        {16, 100,  50},
        {31, 100,  96}, // 100 - 100 / 32 rounded down, not toward zero
    };
    // clang-format on
    for (const Case& c : cases) {
        points[0].value = c.value;
        update(64, c.pan);
        EXPECT_EQ(channel.mixPan, c.expected) << c.value << " at " << int{c.pan};
    }
}

TEST_F(ChannelUpdateDirect, APanEnvelopeAloneWalksItsOwnPointsAndLeavesTheVolumeFull) {
    // No volume envelope; the pan envelope goes 0 -> 64 over two ticks, 64 -> 32 over two, then holds.
    auto* r       = const_cast<InstrumentRecord*>(record);
    r->panEnvLast = 2;
    r->panEnv[0]  = {2, 0};
    r->panEnv[1]  = {2, 64};
    r->panEnv[2]  = {0, 32};
    std::vector<int32_t> pans, volumes;
    for (int i = 0; i < 6; ++i) {
        update(64, 128);
        pans.push_back(channel.mixPan);
        volumes.push_back(channel.mixVolume);
    }
    // 128 + floor((value - 32) * 127 / 32) for the values 0, 32, 64, 48, 32, 32.
    EXPECT_EQ(pans, (std::vector<int32_t>{1, 128, 255, 191, 128, 128}));
    EXPECT_EQ(volumes, std::vector<int32_t>(6, 128));
}

TEST_F(ChannelUpdateDirect, AutoVibratoGrowsOverItsSweep) {
    auto* r            = const_cast<InstrumentRecord*>(record);
    r->autoVibDepth    = 8;
    r->autoVibSweep    = 4;
    r->autoVibRate     = 0;
    channel.autoVibPos = 64; // wave value 64: full depth 64 * 8 / 16 = 32 period units
    std::vector<int32_t> periods;
    for (int i = 0; i < 6; ++i) {
        update();
        periods.push_back(channel.tickPeriod);
    }
    EXPECT_EQ(periods, (std::vector<int32_t>{0, -8, -16, -24, -32, -32}));
    r->autoVibType = 2; // a zero page: no auto-vibrato
    update();
    EXPECT_EQ(channel.tickPeriod, 0);
    // The wave's negative half: wave -33 at depth 1 is floor(-33 / 16) = -3, so the period rises by 3.
    r->autoVibType     = 0;
    r->autoVibDepth    = 1;
    channel.autoVibPos = 150;
    update();
    EXPECT_EQ(channel.tickPeriod, 3);
}
