// Benchmarks of the dot flower: the scene's init work (sampling all 168 faces of the flower model) and
// the CPU side of one frame (the 28,812 drawn points with their offsets, without the GL driver).
#include <benchmark/benchmark.h>

#include "data/FlowerModel.h"
#include "geometry/Subdivide.h"
#include "scenes/SceneDots.h"

namespace {

// Each element must hold a chain from sampleFlower. The pointers are not cleared, so the array
// must be refilled before its next use.
void releaseAll(SampleLevel* chains[]) {
    for (int32_t k = 0; k < FlowerFaceCount; ++k) {
        releaseSampleChain(chains[k]);
    }
}

void SampleFlowerFaces(benchmark::State& state) {
    SampleLevel* chains[FlowerFaceCount];
    for (auto _ : state) {
        sampleFlower(chains);
        benchmark::DoNotOptimize(chains[FlowerFaceCount - 1]->count);
        // The next pass overwrites these pointers, so the chains are released first, with the
        // timer paused to measure sampling alone.
        state.PauseTiming();
        releaseAll(chains);
        state.ResumeTiming();
    }
    // This rate multiplies by the iterations and divides by the time: 10 iterations in 2 s give
    // 168 * 10 / 2 = 840 faces a second.
    state.counters["faces"] =
        benchmark::Counter(FlowerFaceCount, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(SampleFlowerFaces)->Unit(benchmark::kMillisecond);

void FramePointsWithOffsets(benchmark::State& state) {
    SampleLevel* chains[FlowerFaceCount];
    sampleFlower(chains);
    int64_t points = 0;
    for (auto _ : state) {
        float sum = 0;
        for (const SampleLevel* chain : chains) {
            forEachDrawnPoint(chain, [&](float x, float y, float z) {
                sum += x + y + z;
                ++points;
            });
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["points"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
    // The count runs on over all iterations, so dividing by their number gives one frame's points.
    state.counters["pointsPerFrame"] =
        benchmark::Counter(static_cast<double>(points) / static_cast<double>(state.iterations()));
    releaseAll(chains);
}
BENCHMARK(FramePointsWithOffsets)->Unit(benchmark::kMicrosecond);

void SampleUnitTriangle(benchmark::State& state) {
    for (auto _ : state) {
        SampleLevel* chain = sampleTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, DotsThreshold);
        benchmark::DoNotOptimize(chain->count);
        // Released with the timer running, so unlike in SampleFlowerFaces the time includes the
        // release.
        releaseSampleChain(chain);
    }
}
BENCHMARK(SampleUnitTriangle)->Unit(benchmark::kMicrosecond);

} // namespace
