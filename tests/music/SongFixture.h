// Test songs for the player's tests: small module descriptions built with the module writer, and a
// loaded song that owns its image and its player record.
#pragma once

#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "tools/songlib/ModuleWriter.h"

#include <cstdint>
#include <memory>
#include <vector>

// A song image loaded into its own zero-filled player record (which becomes the active one).
struct LoadedSong {
    std::vector<uint8_t> image;
    std::unique_ptr<ModulePlayer> record = std::make_unique<ModulePlayer>();

    explicit LoadedSong(std::vector<uint8_t> bytes) : image(std::move(bytes)) {
        PlayerLoad(image.data(), static_cast<uint32_t>(image.size()), record.get());
    }
    explicit LoadedSong(const ModuleDescription& song) : LoadedSong(WriteModule(song)) {}
    ModulePlayer& player() { return *record; }
    Channel& channel(int c) { return record->channels[c]; }
};

// A sample of n + 1 values (the extra one for the interpolation), value i = f(i).
template <typename F> WriterSample MakeSample(uint32_t n, uint8_t flags, F f) {
    WriterSample s;
    s.end   = n;
    s.flags = flags;
    for (uint32_t i = 0; i <= n; ++i)
        s.values.push_back(static_cast<int16_t>(f(i)));
    return s;
}

// An 8-bit one-shot sample of n values at a constant level.
inline WriterSample ConstantSample(uint32_t n, int16_t level = 100) {
    return MakeSample(n, 0, [level](uint32_t) { return level; });
}

// An instrument with one sample that plays every note.
inline WriterInstrument SingleSampleInstrument(WriterSample sample) {
    WriterInstrument instrument;
    instrument.samples.push_back(std::move(sample));
    return instrument;
}

// A one-pattern song of rowCount rows over channelCount channels with one instrument (a constant
// one-shot sample of 100000 values), speed 6 and tempo 125; order list {0}.
inline ModuleDescription OnePatternSong(uint32_t rowCount = 64, uint32_t channelCount = 4) {
    ModuleDescription song;
    song.channelCount = channelCount;
    song.initialSpeed = 6;
    song.initialTempo = 125;
    song.orders       = {0};
    song.instruments.push_back(SingleSampleInstrument(ConstantSample(100000)));
    WriterPattern pattern;
    pattern.rowCount = rowCount;
    pattern.rows.resize(rowCount);
    song.patterns.push_back(pattern);
    return song;
}

// Puts an entry into a row of a pattern.
inline void Put(ModuleDescription& song, uint32_t pattern, uint32_t row, WriterEntry entry) {
    auto& rows = song.patterns[pattern].rows;
    if (rows.size() <= row)
        rows.resize(row + 1);
    rows[row].push_back(entry);
}
