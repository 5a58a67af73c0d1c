// The mixer: tick scheduling to 1/256 frame, runs to the loop bounds (one-shot end, forward wrap,
// ping-pong reflection), interpolation, gains and panning, and the silent paths.
#include "SongFixture.h"

#include "data/SongImage.h"

#include "music/Mixer.h"
#include "music/ModuleFormat.h"
#include "music/TickSchedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <sys/mman.h>

namespace {

// A loaded one-sample song whose channel 0 is set up by hand to play that sample.
struct MixFixture {
    std::unique_ptr<LoadedSong> song;
    explicit MixFixture(WriterSample sample) {
        ModuleDescription description = OnePatternSong(4, 1);
        description.instruments[0]    = SingleSampleInstrument(std::move(sample));
        song                          = std::make_unique<LoadedSong>(description);
    }
    Channel& play(uint16_t step, int32_t posInt, uint32_t posFrac = 0, uint16_t volume = 128,
                  uint8_t pan = 0) {
        ModulePlayer& p       = song->player();
        const uint8_t* header = p.header.instrumentTable[0] + 256;
        Channel& c            = p.channels[0];
        c                     = Channel{};
        c.active              = 1;
        c.sampleData          = p.header.sampleTable[0];
        c.boundBehind         = static_cast<int32_t>(ReadU32(header));
        c.boundAhead          = static_cast<int32_t>(ReadU32(header + 4));
        c.sampleFlags         = header[8];
        c.restartPos          = -1;
        c.step                = step;
        c.mixVolume           = volume;
        c.mixPan              = pan;
        c.posInt              = posInt;
        c.posFrac             = posFrac;
        return c;
    }
    std::vector<int32_t> mix(int32_t frames) {
        std::vector<int32_t> out(2 * static_cast<size_t>(frames), 12345);
        MixChannels(song->player(), frames, out.data());
        return out;
    }
};

// Left output of value s at full volume, pan 0: floor(s * 128 * 255 (* 256 for 8-bit) / 65536).
int32_t FullLeft(int32_t s, bool wide) {
    return (s * 128 * 255 * (wide ? 1 : 256)) >> 16;
}

} // namespace

TEST(Mixer, OneShotPlaysEveryPositionToItsEndThenStops) {
    MixFixture f(MakeSample(1252, WriterSample16Bit, [](uint32_t i) { return static_cast<int>(10 * i); }));
    Channel& c                     = f.play(1024, 0);
    const std::vector<int32_t> out = f.mix(1300);
    for (int32_t j = 0; j < 1252; ++j)
        ASSERT_EQ(out[2 * j], FullLeft(10 * j, true)) << "frame " << j;
    for (int32_t j = 1252; j < 1300; ++j)
        ASSERT_EQ(out[2 * j], 0) << "frame " << j;
    EXPECT_EQ(c.active, 0);
    EXPECT_EQ(c.posInt, 1252);
}

TEST(Mixer, SampleOffsetAtOrBeyondTheEndStopsWithoutMixingAFrame) {
    for (int32_t start : {1252, 1253, 60000}) {
        MixFixture f(ConstantSample(1252));
        Channel& c   = f.play(1024, 0);
        c.restartPos = start;
        EXPECT_EQ(f.mix(16), std::vector<int32_t>(32, 0));
        EXPECT_EQ(c.active, 0);
        EXPECT_EQ(c.restartPos, -1);
    }
}

TEST(Mixer, ForwardLoopWrapsKeepingTheFraction) {
    WriterSample sample = ConstantSample(1354);
    sample.loopStart    = 400;
    sample.flags        = WriterSampleLoop;
    MixFixture f(sample);
    Channel& c = f.play(1024, 1353, 0x80000000u);
    f.mix(1);
    EXPECT_EQ(c.posInt, 400);
    EXPECT_EQ(c.posFrac, 0x80000000u);
    EXPECT_EQ(c.active, 1);
    // Many wraps in one chunk keep the position inside the loop.
    f.mix(100000);
    EXPECT_GE(c.posInt, 400);
    EXPECT_LT(c.posInt, 1354);
}

TEST(Mixer, PingPongReflectsExactlyAtTheBound) {
    WriterSample sample = ConstantSample(3907);
    sample.flags        = WriterSampleLoop | WriterSamplePingPong;
    MixFixture f(sample);
    Channel& c = f.play(512, 3906, 0xC0000000u); // 3906.75, half a value per frame
    f.mix(1);                                    // to 3907.25: reflected to 3906.75
    EXPECT_EQ(c.posInt, 3906);
    EXPECT_EQ(c.posFrac, 0xC0000000u);
    EXPECT_NE(c.sampleFlags & 32, 0) << "moving backwards";
    EXPECT_EQ(c.boundAhead, 0);
    EXPECT_EQ(c.boundBehind, 3907);
}

TEST(Mixer, APingPongLoopOnItsWayBackTurnsBelowTheLoopStartOrRestartsForward) {
    // Values 0..99, the loop 10..100, the channel moving backwards one value a frame.
    const struct {
        const char* what;
        int32_t posInt;
        int32_t restartPos;          // -1: none
        std::vector<int32_t> values; // the values mixed, one a frame
        int32_t posAfter, boundAhead, boundBehind;
    } cases[] = {
        // 9 is reflected about 10: the position at the loop start is mixed, then 11, moving forward.
        {"turning at the loop start", 11, -1, {11, 10, 11, 12}, 13, 100, 10},
        // A multi retrigger: value 0 again, forward, with the bounds the note began with.
        {"restarted", 50, 0, {0, 1, 2}, 3, 100, 10},
    };
    for (const auto& c : cases) {
        WriterSample sample = MakeSample(100, WriterSampleLoop | WriterSamplePingPong,
                                         [](uint32_t i) { return static_cast<int>(i); });
        sample.loopStart    = 10;
        MixFixture f(sample);
        Channel& channel               = f.play(1024, c.posInt);
        channel.sampleFlags            = static_cast<uint8_t>(channel.sampleFlags | SampleFlagBackwards);
        channel.boundAhead             = 10;
        channel.boundBehind            = 100;
        channel.restartPos             = c.restartPos;
        const std::vector<int32_t> out = f.mix(static_cast<int32_t>(c.values.size()));
        for (size_t j = 0; j < c.values.size(); ++j) {
            EXPECT_EQ(out[2 * j], FullLeft(c.values[j], false)) << c.what << ", frame " << j;
        }
        EXPECT_EQ(channel.sampleFlags & SampleFlagBackwards, 0) << c.what << ": moving forward";
        EXPECT_EQ(channel.posInt, c.posAfter) << c.what;
        EXPECT_EQ(channel.boundAhead, c.boundAhead) << c.what;
        EXPECT_EQ(channel.boundBehind, c.boundBehind) << c.what;
    }
}

TEST(Mixer, PingPongTurningExactlyOnTheEndReadsNothingPastTheSample) {
    // The sample is the last thing in an exactly sized image, so a read of the value after its
    // end would leave the image (the address sanitizer catches it).
    WriterSample sample = MakeSample(8, WriterSampleLoop | WriterSamplePingPong,
                                     [](uint32_t i) { return static_cast<int>(3 * i); });
    sample.values.pop_back(); // only values 0..8: end + 1 values
    sample.values.push_back(24);
    ModuleDescription description    = OnePatternSong(4, 1);
    description.instruments[0]       = SingleSampleInstrument(sample);
    const std::vector<uint8_t> bytes = WriteModule(description);
    std::unique_ptr<uint8_t[]> image(new uint8_t[bytes.size()]);
    std::memcpy(image.get(), bytes.data(), bytes.size());
    auto record = std::make_unique<ModulePlayer>();
    PlayerLoad(image.get(), static_cast<uint32_t>(bytes.size()), record.get());
    ASSERT_EQ(PlayerLoadError(), nullptr);
    Channel& c    = record->channels[0];
    c.active      = 1;
    c.sampleData  = record->header.sampleTable[0];
    c.boundAhead  = 8;
    c.boundBehind = 0;
    c.sampleFlags = WriterSampleLoop | WriterSamplePingPong;
    c.restartPos  = -1;
    c.step        = 1024;
    c.mixVolume   = 128;
    c.posInt      = 6;
    std::vector<int32_t> out(2 * 6);
    MixChannels(*record, 6, out.data());
    // Positions 6, 7, then 8 (reflected onto the end), 7, 6, 5.
    const int32_t values[] = {18, 21, 24, 21, 18, 15};
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ(out[2 * j], FullLeft(values[j], false)) << j;
    // Step 0 exactly on the end holds there.
    c.posInt      = 8;
    c.posFrac     = 0;
    c.step        = 0;
    c.sampleFlags = WriterSampleLoop | WriterSamplePingPong | 32;
    c.boundAhead  = 0;
    c.boundBehind = 8;
    MixChannels(*record, 6, out.data());
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ(out[2 * j], FullLeft(24, false)) << j;
    activePlayer = nullptr;
}

TEST(Mixer, InterpolatesExactlyEvenAcrossTheWholeSixteenBitRange) {
    MixFixture f(MakeSample(2, WriterSample16Bit, [](uint32_t i) { return i == 0 ? -32768 : 32767; }));
    f.play(0, 0, 0xFFFF0000u, 128, 255);
    const std::vector<int32_t> out = f.mix(3);
    // s = -32768 + floor(65535 * 65535 / 65536) = 32766; right gain 128 * 255.
    EXPECT_EQ(out[1], (32766 * 128 * 255) >> 16);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[5], out[1]) << "step 0 holds the position for the whole chunk";
    // 8-bit, between -128 and 127 a quarter of the way: -128 + floor(255 / 4) = -65.
    MixFixture g(MakeSample(2, 0, [](uint32_t i) { return i == 0 ? -128 : 127; }));
    g.play(0, 0, 0x40000000u);
    EXPECT_EQ(g.mix(1)[0], FullLeft(-65, false));
}

TEST(Mixer, PanExtremesAndLinearPan) {
    MixFixture f(ConstantSample(1000, 100));
    f.play(1024, 0, 0, 128, 0);
    std::vector<int32_t> out = f.mix(8);
    EXPECT_EQ(out[0], FullLeft(100, false));
    EXPECT_EQ(out[1], 0);
    f.play(1024, 0, 0, 128, 255);
    out = f.mix(8);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], FullLeft(100, false));
    f.play(1024, 0, 0, 128, 128);
    out = f.mix(8);
    EXPECT_EQ(out[0], (100 * 128 * 127 * 256) >> 16);
    EXPECT_EQ(out[1], (100 * 128 * 128 * 256) >> 16);
    // Full-scale 16-bit at volume 128 hard to one side adds about half the 16-bit range.
    MixFixture g(MakeSample(100, WriterSample16Bit, [](uint32_t) { return 32767; }));
    g.play(1024, 0);
    EXPECT_EQ(g.mix(1)[0], 16319);
}

TEST(Mixer, TwoChannelsPannedApartGiveIdenticalSides) {
    MixFixture f(MakeSample(5000, 0, [](uint32_t i) { return static_cast<int>(i * 37 % 255) - 127; }));
    Channel& c0                         = f.play(700, 0, 0, 90, 0);
    f.song->player().channels[5]        = c0;
    f.song->player().channels[5].mixPan = 255;
    const std::vector<int32_t> out      = f.mix(4000);
    int32_t nonzero                     = 0;
    for (size_t j = 0; j < out.size(); j += 2) {
        ASSERT_EQ(out[j], out[j + 1]) << j / 2;
        nonzero += out[j] != 0;
    }
    EXPECT_GT(nonzero, 3000);
}

TEST(Mixer, TicksFallEvery882FramesAtTempo125AndEvery903Or904AtTempo122) {
    for (uint8_t tempo : {uint8_t{125}, uint8_t{122}}) {
        ModuleDescription description = OnePatternSong(64, 1);
        description.initialSpeed      = 1;
        description.initialTempo      = tempo;
        LoadedSong song(description);
        PlayerStart(0);
        std::vector<int32_t> tickFrames;
        int32_t frame[2];
        uint16_t last = 0xFFFF;
        for (int32_t f = 0; f < 40 * 904; ++f) {
            PlayerMix(1, frame);
            if (PlayerPosition() != last) {
                tickFrames.push_back(f);
                last = PlayerPosition();
            }
        }
        ASSERT_GE(tickFrames.size(), 39u);
        EXPECT_EQ(tickFrames[0], 0) << "the first tick runs at the very start of the first call";
        for (size_t i = 1; i < tickFrames.size(); ++i) {
            const int32_t gap = tickFrames[i] - tickFrames[i - 1];
            if (tempo == 125) {
                EXPECT_EQ(gap, 882);
            } else {
                EXPECT_TRUE(gap == 903 || gap == 904) << gap;
            }
        }
        // Over 32 ticks at tempo 122 the spacing is exact to 1/256 frame: 32 * 231344 / 256.
        if (tempo == 122) {
            EXPECT_EQ(tickFrames[32], 32 * 231344 / 256);
        }
        PlayerStop();
    }
}

TEST(Mixer, OneFrameCallWithTheCountdownAtZeroRunsOneTick) {
    LoadedSong song(OnePatternSong());
    PlayerStart(0);
    ASSERT_EQ(song.player().tickCountdown, 0u);
    int32_t frame[2];
    PlayerMix(1, frame);
    EXPECT_EQ(song.player().tick, 0) << "the tick that read row 0 ran";
    EXPECT_EQ(song.player().firstTick, 1);
    EXPECT_EQ(song.player().tickCountdown, TickLength(125) - 256);
}

TEST(Mixer, StoppedPlayerWritesZerosAndKeepsTheCountdown) {
    ModuleDescription description = OnePatternSong();
    Put(description, 0, 0, {0, 49, 1, 0, 0, 0});
    LoadedSong song(description);
    PlayerStart(0);
    std::vector<int32_t> out(2 * 500);
    PlayerMix(500, out.data());
    EXPECT_NE(out[998], 0) << "the note plays";
    PlayerStop();
    const uint32_t countdown = song.player().tickCountdown;
    const int32_t position   = song.channel(0).posInt;
    std::fill(out.begin(), out.end(), 99);
    PlayerMix(500, out.data());
    EXPECT_EQ(out, std::vector<int32_t>(1000, 0));
    EXPECT_EQ(song.player().tickCountdown, countdown);
    EXPECT_EQ(song.channel(0).posInt, position);
}

TEST(Mixer, LoopsFarPastTheirBoundLandWhereWrapsAndTurnsOneByOneTakeThem) {
    // Restarts 65280 values past short loops of a ramp (value i = i): a forward loop 10..13 wraps
    // to 10 + (65280 - 10) mod 3 = 12; a ping-pong loop 10..14 turns back and forth until it
    // moves backwards from 12 (checked by hand, one turn at a time).
    const auto ramp = [](uint32_t i) { return static_cast<int>(i % 100); };
    struct Case {
        uint8_t flags;
        uint32_t end;
        int32_t firstValues[3];
    };
    const Case cases[] = {{WriterSampleLoop, 13, {12, 10, 11}},
                          {WriterSampleLoop | WriterSamplePingPong, 14, {12, 11, 10}}};
    for (const Case& k : cases) {
        WriterSample sample = MakeSample(k.end, k.flags, ramp);
        sample.loopStart    = 10;
        MixFixture f(sample);
        Channel& c                     = f.play(1024, 0);
        c.restartPos                   = 65280;
        const std::vector<int32_t> out = f.mix(3);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(out[2 * j], FullLeft(k.firstValues[j], false))
                << "flags " << int{k.flags} << " frame " << j;
        EXPECT_EQ(c.active, 1);
    }
}

TEST(Mixer, PingPongLoopsAtTheEndOfTheLongestSamplesStayInsideTheirBounds) {
    // The longest sample the loader takes (end 2^31 - 65, values from a reserved mapping that is
    // never written, so all zeros) looping over its last 256 values at the largest step: every
    // step and turn is formed within 64 bits.
    const size_t bytes = size_t{1} << 31;
    void* mapping      = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    MixFixture f(ConstantSample(100));
    Channel& c    = f.play(65534, 0x7FFFFFB0);
    c.sampleData  = static_cast<const uint8_t*>(mapping);
    c.sampleFlags = WriterSampleLoop | WriterSamplePingPong;
    c.boundAhead  = 0x7FFFFFBF;
    c.boundBehind = 0x7FFFFEBF;
    f.mix(1000);
    EXPECT_EQ(c.active, 1);
    EXPECT_GE(c.posInt, 0x7FFFFEBF);
    EXPECT_LE(c.posInt, 0x7FFFFFBF);
    munmap(mapping, bytes);
}

// A muted channel is left out of the mix exactly: the song with channel c muted and the song with
// every other channel muted add up, value for value, to the song itself; and a channel taken back
// sounds from there as if it had never been left out.
TEST(Mixer, AMutedChannelIsLeftOutExactlyAndComesBackAsIfNeverLeftOut) {
    SongImageMake();
    static constexpr int32_t Frames = 44100 * 6;
    // The song from order 3 (kick, snare, hats, bass, lead, arpeggio and pads all playing) with the
    // channels muted as asked until the frame unmuteAt.
    const auto mix = [](uint32_t channels, int32_t unmuteAt) {
        std::vector<uint8_t> image(SongImage, SongImage + SongImageSize);
        auto record = std::make_unique<ModulePlayer>();
        PlayerLoad(image.data(), static_cast<uint32_t>(image.size()), record.get());
        PlayerStart(3);
        PlayerMuteChannels(channels);
        std::vector<int32_t> out(2 * Frames);
        for (int32_t at = 0; at < Frames; at += 1000) {
            if (at == unmuteAt)
                PlayerMuteChannels(0);
            PlayerMix(std::min(1000, Frames - at), out.data() + 2 * at);
        }
        PlayerStop();
        return out;
    };
    const std::vector<int32_t> whole = mix(0, Frames);
    for (uint32_t c = 0; c < 8; ++c) {
        const std::vector<int32_t> without = mix(1u << c, Frames);
        const std::vector<int32_t> alone   = mix(0xFFu & ~(1u << c), Frames);
        size_t differing = 0, sounding = 0;
        for (size_t i = 0; i < whole.size(); ++i) {
            differing += whole[i] != without[i] + alone[i];
            sounding += alone[i] != 0;
        }
        EXPECT_EQ(differing, 0u) << "channel " << c + 1;
        EXPECT_GT(sounding, 1000u) << "channel " << c + 1 << " sounds in this stretch";
    }
    // The hats (channel 3) muted for the first three seconds, then back: from there the whole song.
    const std::vector<int32_t> back = mix(1u << 2, 3 * 44000);
    EXPECT_NE(std::vector<int32_t>(back.begin(), back.begin() + 2 * 3 * 44000),
              std::vector<int32_t>(whole.begin(), whole.begin() + 2 * 3 * 44000));
    EXPECT_EQ(std::vector<int32_t>(back.begin() + 2 * 3 * 44000, back.end()),
              std::vector<int32_t>(whole.begin() + 2 * 3 * 44000, whole.end()));
}
