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

namespace {

constexpr int32_t N = PolygonizeGridSize;

// The tetrahedron step as written out plainly.
void referenceTetrahedron(const Point3 corners[4], const float values[4], float level, Point3*& cursor) {
    int32_t above[4], below[4], aboveCount = 0, belowCount = 0;
    for (int32_t i = 0; i < 4; ++i) {
        if (values[i] > level) {
            above[aboveCount++] = i;
        } else {
            below[belowCount++] = i;
        }
    }
    auto edge = [&](int32_t p, int32_t q) {
        interpolateEdge(corners[p], corners[q], values[p], values[q], level, *cursor);
        ++cursor;
    };
    if (aboveCount == 1) {
        edge(above[0], below[0]), edge(above[0], below[1]), edge(above[0], below[2]);
    } else if (aboveCount == 2) {
        edge(above[0], below[0]), edge(above[0], below[1]), edge(above[1], below[0]);
        edge(above[1], below[0]), edge(above[0], below[1]), edge(above[1], below[1]);
    } else if (aboveCount == 3) {
        edge(below[0], above[0]), edge(below[0], above[1]), edge(below[0], above[2]);
    }
}

// The polygonizer read straightforwardly (no capacity check: the fields here stay far below it).
int32_t referencePolygonize(const float* values, float level, Point3* out) {
    Point3* cursor = out;
    for (int32_t x = 0; x < N - 1; ++x) {
        for (int32_t y = 0; y < N - 1; ++y) {
            for (int32_t z = 0; z < N - 1; ++z) {
                int32_t below = 0;
                for (int32_t dz = 0; dz < 2; ++dz)
                    for (int32_t dy = 0; dy < 2; ++dy)
                        for (int32_t dx = 0; dx < 2; ++dx)
                            below += values[(x + dx) + N * ((y + dy) + N * (z + dz))] < level;
                if (below == 0 || below == 8) {
                    continue;
                }
                for (const auto& tetrahedron : TetrahedronTable) {
                    Point3 corners[4];
                    float cornerValues[4];
                    for (int32_t k = 0; k < 4; ++k) {
                        const CubeOffset& o = tetrahedron[k];
                        corners[k]      = Point3{static_cast<float>(x + o.dx), static_cast<float>(y + o.dy),
                                            static_cast<float>(z + o.dz)};
                        cornerValues[k] = values[(x + o.dx) + N * ((y + o.dy) + N * (z + o.dz))];
                    }
                    referenceTetrahedron(corners, cornerValues, level, cursor);
                }
            }
        }
    }
    return static_cast<int32_t>((cursor - out) / 3);
}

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
        count = Reference ? referencePolygonize(values, level, out)
                          : polygonize(values, level, out, TriangleBufferCapacity);
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
    std::vector<Point3> check(static_cast<size_t>(TriangleBufferCapacity) * 3);
    if (referencePolygonize(values, level, check.data()) != count ||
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
                            ? referencePolygonize(field->values, layer.level, f.out.data())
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
