// Benchmarks of the isosurface polygonizer and of one blob-scene frame's CPU work, each beside a
// plain cube-by-cube reference (eight samples classified afresh for every cube, then the six
// tetrahedra walked one by one) on the same fields in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "geometry/Polygonize.h"
#include "geometry/ScalarGrid.h"
#include "scenes/SceneBlobs.h"
#include "scenes/SceneField.h"
#include "tests/support/PlainPolygonize.h"

namespace {

constexpr int32_t N = PolygonizeGridSize;

struct Fields {
    std::vector<float> hyperboloid = std::vector<float>(PolygonizeSampleCount);
    ScalarGrid* blobs              = createScalarGrid(N, N, N); // after 30 s of simulation
    ScalarGrid* kernel             = makeBallKernel(8);
    float blobsEnd                 = 0.0f; // time of the next step after the fixture
    std::vector<Point3> out        = std::vector<Point3>(static_cast<size_t>(TriangleBufferCapacity) * 3);

    Fields() {
        fillHyperboloidField(hyperboloid.data());
        // 600 steps of 0.05 s from 100 s in order 8, through both rate sets of blobs 2 and 3.
        for (int32_t step = 0; step < 600; ++step) {
            const float t = 100.0f + 0.05f * static_cast<float>(step);
            stepBlobs(*blobs, *kernel, t, 8, (step / 10) % 64);
            blobsEnd = t + 0.05f;
        }
    }
};

Fields& fields() {
    static Fields f;
    return f;
}

const float* fieldOf(int64_t which) {
    return which == 0 ? fields().hyperboloid.data() : fields().blobs->values;
}
const char* nameOf(int64_t which) {
    return which == 0 ? "hyperboloid" : "blobs after 30 s";
}

template <bool Reference> void polygonizeField(benchmark::State& state) {
    const float* values = fieldOf(state.range(0));
    const float level   = static_cast<float>(state.range(1));
    Point3* out         = fields().out.data();
    int32_t count       = 0;
    for (auto _ : state) {
        count = Reference ? plainPolygonize(values, level, out)
                          : polygonize(values, level, out, TriangleBufferCapacity);
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
    std::vector<Point3> check(static_cast<size_t>(TriangleBufferCapacity) * 3);
    if (plainPolygonize(values, level, check.data()) != count ||
        std::memcmp(check.data(), out, static_cast<size_t>(count) * 3 * sizeof(Point3)) != 0) {
        state.SkipWithError("the two polygonizers disagree");
    }
    state.counters["triangles"] = count;
    state.SetLabel(nameOf(state.range(0)));
}

// One blob frame's CPU work: a step from the 30 s field, then the two layers' polygonizations.
template <bool Reference> void blobFrame(benchmark::State& state) {
    Fields& f          = fields();
    ScalarGrid* field  = createScalarGrid(N, N, N);
    const size_t bytes = PolygonizeSampleCount * sizeof(float);
    int32_t triangles  = 0;
    for (auto _ : state) {
        std::memcpy(field->values, f.blobs->values, bytes);
        stepBlobs(*field, *f.kernel, f.blobsEnd, 8, 40);
        for (const BlobLayer& layer : BlobLayers) {
            triangles = Reference
                            ? plainPolygonize(field->values, layer.level, f.out.data())
                            : polygonize(field->values, layer.level, f.out.data(), TriangleBufferCapacity);
            benchmark::DoNotOptimize(triangles);
        }
        benchmark::ClobberMemory();
    }
}

void polygonizeFields(benchmark::internal::Benchmark* b) {
    b->Args({0, 40})->Args({1, 5})->Args({1, 90})->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(polygonizeField<false>)->Name("Polygonize")->Apply(polygonizeFields);
BENCHMARK(polygonizeField<true>)->Name("PolygonizeReference")->Apply(polygonizeFields);
BENCHMARK(blobFrame<false>)->Name("BlobFrameCpu")->Unit(benchmark::kMicrosecond);
BENCHMARK(blobFrame<true>)->Name("BlobFrameCpuReference")->Unit(benchmark::kMicrosecond);
