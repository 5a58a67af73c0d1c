// Seed images of the player's fuzz target: the song held in the program, and small songs from the
// module writer in which every effect number, every volume command, both envelopes, the
// auto-vibrato and each loop kind of 8-bit and 16-bit samples are played.
#include "tests/fuzz/FuzzTarget.h"

#include "data/SongImage.h"
#include "tools/songlib/ModuleWriter.h"

namespace {

WriterSample seedSample(uint32_t end, uint8_t flags, uint32_t loopStart) {
    WriterSample s;
    s.end              = end;
    s.loopStart        = loopStart;
    s.flags            = flags;
    const int32_t full = (flags & WriterSample16Bit) ? 30000 : 120;
    for (uint32_t i = 0; i <= end; ++i)
        s.values.push_back(static_cast<int16_t>(static_cast<int32_t>(i * 37 % 64) * full / 32 - full));
    return s;
}

// Four instruments: a one-shot 8-bit sample; an 8-bit ping-pong loop; a 16-bit forward loop with
// a sustained, looping volume envelope, a panning envelope, fade-out and auto-vibrato; and one
// with two samples split over the notes.
std::vector<WriterInstrument> seedInstruments() {
    std::vector<WriterInstrument> instruments(4);
    instruments[0].samples.push_back(seedSample(300, 0, 0));
    instruments[1].samples.push_back(seedSample(200, WriterSampleLoop | WriterSamplePingPong, 20));
    WriterInstrument& lead = instruments[2];
    lead.samples.push_back(seedSample(120, WriterSample16Bit | WriterSampleLoop, 10));
    lead.fadeout            = 2000;
    lead.autoVibType        = 0;
    lead.autoVibSweep       = 4;
    lead.autoVibDepth       = 10;
    lead.autoVibRate        = 38;
    lead.volumeEnvelope     = {3, 1, 1, 2, {{{2, 64}, {3, 40}, {4, 50}, {0, 10}}}};
    lead.panEnvelope        = {2, 255, 0, 1, {{{3, 0}, {3, 64}, {0, 32}}}};
    WriterInstrument& split = instruments[3];
    split.samples.push_back(seedSample(90, WriterSampleLoop, 0));
    split.samples.push_back(seedSample(60, WriterSample16Bit | WriterSampleLoop | WriterSamplePingPong, 5));
    for (uint32_t n = 48; n < 96; ++n)
        split.noteSample[n] = 1;
    return instruments;
}

// Rows of notes on channel 0, every effect number on channel 1 (one a row, with a parameter that
// differs from row to row), every volume-column byte class on channel 2, and a note with effect
// on channel 3.
WriterPattern effectPattern(uint8_t firstEffect) {
    WriterPattern p;
    p.rowCount = 64;
    p.rows.resize(64);
    for (uint8_t r = 0; r < 64; ++r) {
        // Pattern breaks have a pattern of their own, so that every row here is played.
        auto effect = static_cast<uint8_t>((firstEffect + r) % 52);
        if (effect == 13)
            effect = 14;
        const auto param = static_cast<uint8_t>(r * 37 + 5);
        if (r % 4 == 0)
            p.rows[r].push_back(
                {0, static_cast<uint8_t>(25 + r), static_cast<uint8_t>(1 + r / 4 % 4), 0, 0, 0});
        p.rows[r].push_back({1, static_cast<uint8_t>(r % 8 == 1 ? 49 : 0),
                             static_cast<uint8_t>(r % 8 == 1 ? 3 : 0), 0, effect, param});
        p.rows[r].push_back({2, static_cast<uint8_t>(r % 16 == 2 ? 61 : 0),
                             static_cast<uint8_t>(r % 16 == 2 ? 2 : 0),
                             static_cast<uint8_t>(0x10 + r * 4 % 0xF0), 0, 0});
        if (r % 8 == 5)
            p.rows[r].push_back({3, static_cast<uint8_t>(r % 16 == 5 ? 97 : 40), 4, 0,
                                 static_cast<uint8_t>(r % 3 == 0 ? 9 : 3), 0x20});
    }
    return p;
}

ModuleDescription seedSong() {
    ModuleDescription song;
    song.channelCount = 4;
    song.initialSpeed = 3;
    song.initialTempo = 200;
    song.instruments  = seedInstruments();
    song.patterns     = {effectPattern(0), effectPattern(26)};
    WriterPattern breaks;
    breaks.rowCount = 5;
    breaks.rows     = {{{0, 49, 1, 0, 15, 0x02}}, {{0, 0, 0, 0, 13, 0x03}}};
    song.patterns.push_back(breaks);
    song.orders = {2, 0, 1, 2, 1};
    return song;
}

} // namespace

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    std::vector<std::vector<uint8_t>> seeds;
    SongImageMake();
    seeds.emplace_back(SongImage, SongImage + SongImageSize);
    ModuleDescription song = seedSong();
    seeds.push_back(WriteModule(song));
    song.flags = 4 | 2; // delta-coded samples, channel pans kept on a new instrument
    seeds.push_back(WriteModule(song));
    song.flags        = 0;
    song.initialSpeed = 1;
    song.initialTempo = 255;
    song.restartOrder = 3;
    seeds.push_back(WriteModule(song));
    song.channelCount = 32;
    song.periodMin    = -30000;
    song.periodMax    = 30000;
    seeds.push_back(WriteModule(song));
    // The second start at order 1, row 7, held in that order (bytes 16 to 18, which the player
    // never reads, steer the target).
    std::vector<uint8_t> seek = seeds[1];
    seek[16]                  = 1;
    seek[17]                  = 7;
    seek[18]                  = 1;
    seeds.push_back(seek);
    return seeds;
}
