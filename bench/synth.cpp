// The song's samples made at start-up: SynthSongImage of the built-in song (the score copied and
// all 15 instruments synthesised into the sample block, as SongImageMake does before the song
// loads), and each instrument's SynthSample alone (SynthSample/N for instrument N), with its
// values a second.
#include "music/Synth.h"
#include "data/SongImage.h"
#include "music/SynthSong.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void SongImageSynthesis(benchmark::State& state) {
    std::vector<uint8_t> image(SongSynth.imageBytes);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SynthSongImage(SongSynth, image.data()));
        benchmark::ClobberMemory();
    }
    uint64_t values = 0;
    for (uint32_t n = 0; n < SongSynth.instrumentCount; ++n) {
        values += SongSynth.instruments[n].end + 1;
    }
    state.counters["values"] = static_cast<double>(values);
}
BENCHMARK(SongImageSynthesis)->Unit(benchmark::kMillisecond);

void SynthSampleOfOneInstrument(benchmark::State& state) {
    const SynthInstrument& instrument = SongSynth.instruments[state.range(0) - 1];
    std::vector<double> work(SynthWorkDoubles(instrument));
    std::vector<int16_t> values(instrument.end + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SynthSample(instrument, SongSynth.tuningHz, work.data(), values.data()));
        benchmark::ClobberMemory();
    }
    state.counters["values_per_second"] =
        benchmark::Counter(static_cast<double>(values.size()) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(SynthSampleOfOneInstrument)->Name("SynthSample")->DenseRange(1, 15)->Unit(benchmark::kMicrosecond);

} // namespace
