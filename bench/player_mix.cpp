// PlayerMix of an 8-channel song with every channel playing (8-bit and 16-bit samples, forward and
// ping-pong loops, different pitches and pans), and of the hardest song an image can make for the
// mixer (32 channels restarting on every tick far past one-value loops at the largest step), in
// chunks of 1102 frames as the audio thread asks. Reports stereo frames per second and the
// multiple of real time (44,100 frames per second); below 1 the audio thread could not keep up.
#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "tools/songlib/ModuleWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A song of one pattern of rows empty rows, order list {0}, without instruments yet.
ModuleDescription OnePatternSong(uint32_t channels, uint8_t speed, uint8_t tempo, uint32_t rows) {
    ModuleDescription song;
    song.channelCount = channels;
    song.initialSpeed = speed;
    song.initialTempo = tempo;
    song.orders       = {0};
    WriterPattern pattern;
    pattern.rowCount = rows;
    pattern.rows.resize(rows);
    song.patterns.push_back(pattern);
    return song;
}

// Eight instruments: 8-bit and 16-bit, forward and ping-pong loops, of a few thousand values each.
ModuleDescription EightChannelSong() {
    ModuleDescription song = OnePatternSong(8, 6, 125, 64);
    for (int n = 0; n < 8; ++n) {
        WriterSample sample;
        const bool wide     = n % 2 == 1;
        const bool pingPong = n % 4 >= 2;
        sample.flags        = static_cast<uint8_t>((wide ? WriterSample16Bit : 0) | WriterSampleLoop |
                                            (pingPong ? WriterSamplePingPong : 0));
        sample.end          = 2000 + 700 * static_cast<uint32_t>(n);
        sample.loopStart    = 300;
        for (uint32_t i = 0; i <= sample.end; ++i) {
            const double v = std::sin(i * (0.05 + 0.01 * n)) * (wide ? 30000 : 120);
            sample.values.push_back(static_cast<int16_t>(v));
        }
        song.instruments.push_back({.samples = {sample}});
    }
    std::vector<std::vector<WriterEntry>>& rows = song.patterns[0].rows;
    for (uint8_t c = 0; c < 8; ++c)
        rows[0].push_back({c, static_cast<uint8_t>(37 + 3 * c), static_cast<uint8_t>(c + 1), 0, 8,
                           static_cast<uint8_t>(c * 36)});
    // A slow vibrato and volume slides keep the ticks doing work on every row.
    for (uint32_t r = 1; r < 64; ++r)
        for (uint8_t c = 0; c < 8; ++c)
            rows[r].push_back({c, 0, 0, static_cast<uint8_t>(r % 8 == 0 ? 0x50 : 0), 4, 0x24});
    return song;
}

constexpr int32_t MixChunk = 1102; // frames a mix call asks for, as the audio thread does

// Loads the song, starts it and mixes it in chunks for as long as the benchmark runs. ready, when
// given, checks the player after a first chunk and names what is wrong (or returns null).
void benchmarkMix(benchmark::State& state, const ModuleDescription& song,
                  const char* (*ready)(const ModulePlayer&) = nullptr) {
    std::vector<uint8_t> image = WriteModule(song);
    auto record                = std::make_unique<ModulePlayer>();
    PlayerLoad(image.data(), static_cast<uint32_t>(image.size()), record.get());
    if (PlayerLoadError() != nullptr) {
        state.SkipWithError(PlayerLoadError());
        return;
    }
    PlayerStart(0);
    std::vector<int32_t> out(2 * MixChunk);
    if (ready != nullptr) {
        PlayerMix(MixChunk, out.data());
        if (const char* fault = ready(*record)) {
            state.SkipWithError(fault);
            return;
        }
    }
    for (auto _ : state) {
        PlayerMix(MixChunk, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const double frames                 = static_cast<double>(state.iterations()) * MixChunk;
    state.counters["frames_per_second"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["times_real_time"]   = benchmark::Counter(frames / 44100.0, benchmark::Counter::kIsRate);
    state.counters["step"]              = record->channels[0].step;
    PlayerStop();
}

void PlayerMixEightChannels(benchmark::State& state) {
    // The first chunk starts the notes; every channel must then play.
    benchmarkMix(state, EightChannelSong(), [](const ModulePlayer& p) -> const char* {
        int active = 0;
        for (const Channel& c : p.channels)
            active += c.active;
        return active == 8 ? nullptr : "not every channel plays";
    });
}

// 32 channels, half on forward and half on ping-pong loops one value long, each note at the
// largest step (51 values a frame) restarted 65280 values past its loop (sample offset FF) on
// every tick (speed 1, tempo 255).
ModuleDescription TinyLoopSong() {
    ModuleDescription song = OnePatternSong(32, 1, 255, 1);
    song.periodMin         = -24832; // the note's period: the auto-vibrato's clamp keeps it there
    for (int n = 0; n < 2; ++n) {
        WriterSample sample;
        sample.flags     = static_cast<uint8_t>(WriterSampleLoop | (n == 1 ? WriterSamplePingPong : 0));
        sample.loopStart = 4;
        sample.end       = 5;
        sample.transpose = 12800;
        sample.values    = {0, 50, -50, 100, -100, 120, -120};
        song.instruments.push_back({.samples = {sample}});
    }
    for (uint8_t c = 0; c < 32; ++c)
        song.patterns[0].rows[0].push_back({c, 96, static_cast<uint8_t>(1 + c % 2), 0, 9, 0xFF});
    return song;
}

void PlayerMixTinyLoopsRestartedFarPastThem(benchmark::State& state) {
    benchmarkMix(state, TinyLoopSong());
}

} // namespace

BENCHMARK(PlayerMixEightChannels)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlayerMixTinyLoopsRestartedFarPastThem)->Unit(benchmark::kMicrosecond);
