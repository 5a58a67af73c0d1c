// The isosurface polygonizer. Whole cubes are rejected with bit masks of the samples below and
// above the level (a 32-sample row along x in one word). A case table, built at compile time
// from the tetrahedron table and the tetrahedron rule, lists for each pattern of above corners
// the directed edges of its points in output order, and each pattern has its own cutter, made
// from the table by the compiler: it computes the crossing parameters four edges at a time in
// just the groups of four its points use, then writes the points, with no branch on the data.
#include "geometry/Polygonize.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

// The SSE2 path wherever the compiler offers SSE2; the plain path elsewhere (the web build) or
// when QELV_POLYGONIZE_PLAIN asks for it (the test build that holds it to the same output).
#if defined(__SSE2__) && !defined(QELV_POLYGONIZE_PLAIN)
#define QELV_POLYGONIZE_SSE2
#include <emmintrin.h>
#endif

namespace {

constexpr int32_t N         = PolygonizeGridSize;
constexpr int32_t Cubes     = N - 1;             // cubes along each axis
constexpr uint32_t CubeBits = (1u << Cubes) - 1; // one bit per cube along x
constexpr int32_t Row       = N;                 // samples from one row to the next
constexpr int32_t Plane     = N * N;             // samples from one plane to the next

// Cube corner number: dx + 2 dy + 4 dz. Corners 0 to 3 lie in the cube's lower z plane.
constexpr int32_t cornerNumber(const CubeOffset& c) {
    return c.dx + 2 * c.dy + 4 * c.dz;
}

// The 19 edges of a cube's six tetrahedra, as (from, to) corner numbers, in the lanes in which
// cutCube computes them four at a time (its shuffles follow this table). Lane 9 repeats lane 8.
// Directed edge e < 20 runs from `from` to `to`; edge e + 20 runs the other way.
struct CornerPair {
    int32_t from, to;
};
// clang-format off
constexpr CornerPair EdgeLanes[20] = {
    {0, 1}, {0, 2}, {0, 4}, {0, 5},   // lanes  0-3
    {0, 3}, {1, 3}, {0, 6}, {0, 7},   // lanes  4-7
    {2, 3}, {2, 3}, {1, 5}, {1, 7},   // lanes  8-11
    {2, 6}, {2, 7}, {4, 5}, {4, 6},   // lanes 12-15
    {3, 7}, {6, 7}, {4, 7}, {5, 7},   // lanes 16-19
};
// clang-format on
constexpr int32_t DirectedEdges = 40;

constexpr CornerPair directedEdge(int32_t e) {
    return e < 20 ? EdgeLanes[e] : CornerPair{EdgeLanes[e - 20].to, EdgeLanes[e - 20].from};
}

constexpr int32_t directedEdgeOf(int32_t from, int32_t to) {
    for (int32_t e = 0; e < DirectedEdges; ++e) {
        if (directedEdge(e).from == from && directedEdge(e).to == to) {
            return e;
        }
    }
    return -1;
}

// The points of one above-corner pattern: six tetrahedra of up to two triangles.
struct CubeCase {
    uint8_t pointCount;
    uint16_t groups;   // bit g: some point uses one of the directed edges 4 g to 4 g + 3
    uint8_t edges[36]; // directed edge of each point
};

// The tetrahedron rule of polygonizeTetrahedron, played on corner numbers for every pattern.
constexpr std::array<CubeCase, 256> makeCubeCases() {
    std::array<CubeCase, 256> cases{};
    for (int32_t code = 0; code < 256; ++code) {
        CubeCase& out = cases[code];
        auto emit     = [&out](int32_t from, int32_t to) {
            const int32_t e           = directedEdgeOf(from, to);
            out.edges[out.pointCount] = static_cast<uint8_t>(e);
            out.groups                = static_cast<uint16_t>(out.groups | (1u << (e / 4)));
            ++out.pointCount;
        };
        for (const auto& tetrahedron : TetrahedronTable) {
            int32_t a[4] = {}, b[4] = {}, aCount = 0, bCount = 0;
            for (const CubeOffset& corner : tetrahedron) {
                const int32_t c = cornerNumber(corner);
                if ((code >> c) & 1) {
                    a[aCount++] = c;
                } else {
                    b[bCount++] = c;
                }
            }
            if (aCount == 1) {
                emit(a[0], b[0]), emit(a[0], b[1]), emit(a[0], b[2]);
            } else if (aCount == 2) {
                emit(a[0], b[0]), emit(a[0], b[1]), emit(a[1], b[0]);
                emit(a[1], b[0]), emit(a[0], b[1]), emit(a[1], b[1]);
            } else if (aCount == 3) {
                emit(b[0], a[0]), emit(b[0], a[1]), emit(b[0], a[2]);
            }
        }
    }
    return cases;
}

constexpr std::array<CubeCase, 256> CubeCases = makeCubeCases();

// Every edge the tetrahedra use has a lane.
constexpr bool everyEdgeHasALane() {
    for (const CubeCase& c : CubeCases) {
        for (int32_t i = 0; i < c.pointCount; ++i) {
            if (c.edges[i] >= DirectedEdges) {
                return false;
            }
        }
    }
    return true;
}
static_assert(everyEdgeHasALane());

// Per directed edge: the from corner's offset from the cube's lowest sample and the step to the
// to corner, in grid units (whole numbers, exact); the fourth float is 0.
struct EdgePlace {
    alignas(16) float from[4];
    alignas(16) float step[4];
};

constexpr std::array<EdgePlace, DirectedEdges> makeEdgePlaces() {
    std::array<EdgePlace, DirectedEdges> places{};
    for (int32_t e = 0; e < DirectedEdges; ++e) {
        const CornerPair pair = directedEdge(e);
        const int32_t p[3]    = {pair.from & 1, (pair.from >> 1) & 1, pair.from >> 2};
        const int32_t q[3]    = {pair.to & 1, (pair.to >> 1) & 1, pair.to >> 2};
        for (int32_t axis = 0; axis < 3; ++axis) {
            places[e].from[axis] = static_cast<float>(p[axis]);
            places[e].step[axis] = static_cast<float>(q[axis] - p[axis]);
        }
    }
    return places;
}

alignas(16) constexpr std::array<EdgePlace, DirectedEdges> EdgePlaces = makeEdgePlaces();

// Bit x of below says sample x of a 32-sample row is strictly below the level, of above that
// it is strictly above.
inline void rowMasks(const float* row, float level, uint32_t& below, uint32_t& above) {
#if defined(QELV_POLYGONIZE_SSE2)
    const __m128 l = _mm_set1_ps(level);
    __m128 v[8];
    for (int32_t i = 0; i < 8; ++i) {
        v[i] = _mm_loadu_ps(row + 4 * i);
    }
    // The eight compare results packed to 32 bytes, then one bit a sample.
    auto bits = [&](auto compare) {
        __m128i m[8];
        for (int32_t i = 0; i < 8; ++i) {
            m[i] = _mm_castps_si128(compare(v[i], l));
        }
        const __m128i low   = _mm_packs_epi16(_mm_packs_epi32(m[0], m[1]), _mm_packs_epi32(m[2], m[3]));
        const __m128i high  = _mm_packs_epi16(_mm_packs_epi32(m[4], m[5]), _mm_packs_epi32(m[6], m[7]));
        const auto lowBits  = static_cast<uint32_t>(_mm_movemask_epi8(low));
        const auto highBits = static_cast<uint32_t>(_mm_movemask_epi8(high));
        return lowBits | highBits << 16;
    };
    below = bits([](__m128 a, __m128 b) { return _mm_cmplt_ps(a, b); });
    above = bits([](__m128 a, __m128 b) { return _mm_cmpgt_ps(a, b); });
#else
    below = 0, above = 0;
    for (int32_t x = 0; x < N; ++x) {
        below |= static_cast<uint32_t>(row[x] < level) << x;
        above |= static_cast<uint32_t>(row[x] > level) << x;
    }
#endif
}

// Writes bit x of rows[z] as bit z of columns[x][y], for x below 31 and z below 32.
inline void transposeBits(const uint32_t rows[N], uint32_t columns[Cubes][Cubes], int32_t y) {
#if defined(QELV_POLYGONIZE_SSE2)
    // Sixteen rows at a time: their bytes regrouped so that one register holds byte k of each
    // row in row order, then the sign bits of the sixteen bytes are the sixteen rows' bit
    // 8 k + 7; doubling the bytes brings up the next bit down.
    uint32_t halves[2][32];
    for (int32_t half = 0; half < 2; ++half) {
        const __m128i* r = reinterpret_cast<const __m128i*>(rows + 16 * half);
        const __m128i a0 = _mm_load_si128(r), a1 = _mm_load_si128(r + 1);
        const __m128i a2 = _mm_load_si128(r + 2), a3 = _mm_load_si128(r + 3);
        // b: rows 0 and 4, 1 and 5 interleaved, then 2 and 6, 3 and 7 (b2, b3: rows 8 to 15).
        const __m128i b0 = _mm_unpacklo_epi8(a0, a1), b1 = _mm_unpackhi_epi8(a0, a1);
        const __m128i b2 = _mm_unpacklo_epi8(a2, a3), b3 = _mm_unpackhi_epi8(a2, a3);
        // c: byte by byte rows 0 2 4 6, then rows 1 3 5 7.
        const __m128i c0 = _mm_unpacklo_epi8(b0, b1), c1 = _mm_unpackhi_epi8(b0, b1);
        const __m128i c2 = _mm_unpacklo_epi8(b2, b3), c3 = _mm_unpackhi_epi8(b2, b3);
        // d: bytes 0 and 1 of rows 0 to 7 in row order, then bytes 2 and 3 (d2, d3: rows 8 to 15).
        const __m128i d0 = _mm_unpacklo_epi8(c0, c1), d1 = _mm_unpackhi_epi8(c0, c1);
        const __m128i d2 = _mm_unpacklo_epi8(c2, c3), d3 = _mm_unpackhi_epi8(c2, c3);
        __m128i bytes[4] = {_mm_unpacklo_epi64(d0, d2), _mm_unpackhi_epi64(d0, d2),
                            _mm_unpacklo_epi64(d1, d3), _mm_unpackhi_epi64(d1, d3)};
        for (int32_t k = 0; k < 4; ++k) {
            for (int32_t bit = 7; bit >= 0; --bit) {
                halves[half][8 * k + bit] = static_cast<uint32_t>(_mm_movemask_epi8(bytes[k]));
                bytes[k]                  = _mm_add_epi8(bytes[k], bytes[k]);
            }
        }
    }
    for (int32_t x = 0; x < Cubes; ++x) {
        columns[x][y] = halves[0][x] | halves[1][x] << 16;
    }
#else
    for (int32_t x = 0; x < Cubes; ++x) {
        uint32_t column = 0;
        for (int32_t z = 0; z < N; ++z) {
            column |= ((rows[z] >> x) & 1u) << z;
        }
        columns[x][y] = column;
    }
#endif
}

// Two bits (samples x and x + 1) of a row mask, as corner bits.
inline uint32_t pairAt(uint32_t rowMask, int32_t x) {
    return (rowMask >> x) & 3u;
}

#if defined(QELV_POLYGONIZE_SSE2)
// Lane `lane` of v in all four lanes.
inline __m128 broadcastLane(__m128 v, int32_t lane) {
    switch (lane) {
    case 0:
        return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
    case 1:
        return _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
    case 2:
        return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
    default:
        return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
    }
}

// Writes all the points of a cube of pattern Code whose lowest sample is at base and grid
// point at origin (x, y, z, 0), every point computed exactly as interpolateEdge computes it from
// the corners' grid points and values. The loops run over the pattern's constant case, so the
// compiler unrolls them and drops the unused groups.
template <int32_t Code> void cutCubeOfCase(const float* base, __m128 origin, __m128 level, Point3* out) {
    constexpr CubeCase cube = CubeCases[Code];
    // lo holds corners 0 to 3, hi corners 4 to 7.
    auto pairAtSample = [](const float* sample) { // two floats, any alignment
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(sample));
    };
    const __m128 lo = _mm_castsi128_ps(_mm_unpacklo_epi64(pairAtSample(base), pairAtSample(base + Row)));
    const __m128 hi =
        _mm_castsi128_ps(_mm_unpacklo_epi64(pairAtSample(base + Plane), pairAtSample(base + Plane + Row)));
    // The values at the from and to corners of the 20 lanes (see EdgeLanes), four at a time.
    // clang-format off
    const __m128 from[5] = {
        _mm_shuffle_ps(lo, lo, _MM_SHUFFLE(0, 0, 0, 0)),
        _mm_shuffle_ps(lo, lo, _MM_SHUFFLE(0, 0, 1, 0)),
        _mm_shuffle_ps(lo, lo, _MM_SHUFFLE(1, 1, 2, 2)),
        _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(0, 0, 2, 2)),
        _mm_shuffle_ps(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 2, 3, 3)), hi, _MM_SHUFFLE(1, 0, 2, 0)),
    };
    const __m128 to[5] = {
        _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(1, 0, 2, 1)),
        _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 2, 3, 3)),
        _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 3)),
        _mm_shuffle_ps(hi, hi, _MM_SHUFFLE(2, 1, 3, 2)),
        _mm_shuffle_ps(hi, hi, _MM_SHUFFLE(3, 3, 3, 3)),
    };
    // clang-format on
    // u = (level - from value) / (to value - from value): u[g] for directed edges 4 g to 4 g + 3,
    // u[g + 5] for edges 20 + 4 g to 23 + 4 g, the same edges the other way.
    __m128 u[10] = {};
#pragma GCC unroll 5
    for (int32_t g = 0; g < 5; ++g) {
        if (((cube.groups >> g) & 1u) != 0) {
            u[g] = _mm_div_ps(_mm_sub_ps(level, from[g]), _mm_sub_ps(to[g], from[g]));
        }
        if (((cube.groups >> (g + 5)) & 1u) != 0) {
            u[g + 5] = _mm_div_ps(_mm_sub_ps(level, to[g]), _mm_sub_ps(from[g], to[g]));
        }
    }
    // point = step * u + (cube origin + from corner's offset). Each point but the last is one
    // 16-byte store whose fourth float the next point overwrites.
    float* cursor = &out->x;
#pragma GCC unroll 36
    for (int32_t i = 0; i < cube.pointCount; ++i) {
        const int32_t e        = cube.edges[i];
        const EdgePlace& place = EdgePlaces[e];
        const __m128 point = _mm_add_ps(_mm_mul_ps(_mm_load_ps(place.step), broadcastLane(u[e / 4], e % 4)),
                                        _mm_add_ps(origin, _mm_load_ps(place.from)));
        if (i + 1 < cube.pointCount) {
            _mm_storeu_ps(cursor + 3 * i, point);
        } else {
            _mm_storel_pi(reinterpret_cast<__m64*>(cursor + 3 * i), point);
            _mm_store_ss(cursor + 3 * i + 2, _mm_movehl_ps(point, point));
        }
    }
}

// The cutters of the 256 patterns, by pattern.
using CubeCutter = void (*)(const float*, __m128, __m128, Point3*);
struct CubeCutterTable {
    CubeCutter byCode[256];
};
template <int32_t... Code>
constexpr CubeCutterTable makeCubeCutters(std::integer_sequence<int32_t, Code...>) {
    return {{&cutCubeOfCase<Code>...}};
}
constexpr CubeCutterTable CubeCutters = makeCubeCutters(std::make_integer_sequence<int32_t, 256>{});

// Writes all the points of cube (x, y, z) of pattern code at out.
inline void cutCube(uint32_t code, const float* values, int32_t x, int32_t y, int32_t z, float level,
                    Point3* out) {
    const __m128 origin =
        _mm_setr_ps(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0.0f);
    CubeCutters.byCode[code](values + x + Row * y + Plane * z, origin, _mm_set1_ps(level), out);
}
#else
// Offset of each cube corner in the sample array.
constexpr int32_t CornerStride[8] = {0, 1, Row, Row + 1, Plane, Plane + 1, Plane + Row, Plane + Row + 1};

// Writes all the points of cube (x, y, z) of pattern code at out, each as interpolateEdge
// computes it from the corners' grid points and values.
inline void cutCube(uint32_t code, const float* values, int32_t x, int32_t y, int32_t z, float level,
                    Point3* out) {
    const CubeCase& cube = CubeCases[code];
    const float* base = values + x + Row * y + Plane * z;
    float cornerValues[8];
    for (int32_t c = 0; c < 8; ++c) {
        cornerValues[c] = base[CornerStride[c]];
    }
    const float fx = static_cast<float>(x), fy = static_cast<float>(y), fz = static_cast<float>(z);
    for (int32_t i = 0; i < cube.pointCount; ++i) {
        const CornerPair pair = directedEdge(cube.edges[i]);
        const EdgePlace& place = EdgePlaces[cube.edges[i]];
        const Point3 p{fx + place.from[0], fy + place.from[1], fz + place.from[2]};
        const Point3 q{p.x + place.step[0], p.y + place.step[1], p.z + place.step[2]};
        interpolateEdge(p, q, cornerValues[pair.from], cornerValues[pair.to], level, out[i]);
    }
}
#endif

} // namespace

void polygonizeTetrahedron(const Point3 corners[4], const float cornerValues[4], float level,
                           Point3*& cursor) {
    int32_t above[4], below[4], aboveCount = 0, belowCount = 0;
    for (int32_t i = 0; i < 4; ++i) {
        if (cornerValues[i] > level) {
            above[aboveCount++] = i;
        } else {
            below[belowCount++] = i;
        }
    }
    auto edge = [&](int32_t from, int32_t to) {
        interpolateEdge(corners[from], corners[to], cornerValues[from], cornerValues[to], level, *cursor);
        ++cursor;
    };
    switch (aboveCount) {
    case 1:
        edge(above[0], below[0]), edge(above[0], below[1]), edge(above[0], below[2]);
        break;
    case 2:
        edge(above[0], below[0]), edge(above[0], below[1]), edge(above[1], below[0]);
        edge(above[1], below[0]), edge(above[0], below[1]), edge(above[1], below[1]);
        break;
    case 3:
        edge(below[0], above[0]), edge(below[0], above[1]), edge(below[0], above[2]);
        break;
    default:
        break;
    }
}

int32_t polygonize(const float* values, float level, Point3* out, int32_t capacity) {
    if (capacity <= 0) {
        return 0;
    }

    // Row masks: bit x of belowRows[z][y] says sample (x, y, z) < level, of aboveRows > level.
    uint32_t belowRows[N][N];
    uint32_t aboveRows[N][N];
    for (int32_t z = 0; z < N; ++z) {
        for (int32_t y = 0; y < N; ++y) {
            const float* row = values + N * (y + N * z);
            rowMasks(row, level, belowRows[z][y], aboveRows[z][y]);
        }
    }

    // Mixed cubes: bit x of mixedRows[y][z] says cube (x, y, z) has samples both below and not
    // below the level; then the same bits gathered into columns along z, bit z of
    // mixedColumns[x][y] for cube (x, y, z).
    alignas(16) uint32_t mixedRows[Cubes][N];
    for (int32_t y = 0; y < Cubes; ++y) {
        for (int32_t z = 0; z < Cubes; ++z) {
            const uint32_t r0 = belowRows[z][y], r1 = belowRows[z][y + 1];
            const uint32_t r2 = belowRows[z + 1][y], r3 = belowRows[z + 1][y + 1];
            const uint32_t all  = r0 & r1 & r2 & r3;
            const uint32_t none = ~(r0 | r1 | r2 | r3);
            mixedRows[y][z]     = ~((all & (all >> 1)) | (none & (none >> 1))) & CubeBits;
        }
        mixedRows[y][Cubes] = 0;
    }
    uint32_t mixedColumns[Cubes][Cubes];
    for (int32_t y = 0; y < Cubes; ++y) {
        transposeBits(mixedRows[y], mixedColumns, y);
    }

    // The cubes in x, y, z order, each pattern's points from its case.
    Point3* cursor    = out;
    int32_t remaining = capacity; // whole triangles that still fit
    for (int32_t x = 0; x < Cubes; ++x) {
        for (int32_t y = 0; y < Cubes; ++y) {
            uint32_t column = mixedColumns[x][y];
            while (column != 0) {
                const int32_t z = std::countr_zero(column);
                column &= column - 1;
                const uint32_t code = pairAt(aboveRows[z][y], x) | pairAt(aboveRows[z][y + 1], x) << 2 |
                                      pairAt(aboveRows[z + 1][y], x) << 4 |
                                      pairAt(aboveRows[z + 1][y + 1], x) << 6;
                const CubeCase& cube    = CubeCases[code];
                const int32_t triangles = cube.pointCount / 3;
                if (triangles == 0) {
                    continue;
                }
                if (triangles >= remaining) {
                    // The last cube that fits, or part of it: cut it whole aside.
                    Point3 whole[36];
                    cutCube(code, values, x, y, z, level, whole);
                    std::copy_n(whole, remaining * 3, cursor);
                    return capacity;
                }
                cutCube(code, values, x, y, z, level, cursor);
                cursor += cube.pointCount;
                remaining -= triangles;
            }
        }
    }
    return capacity - remaining;
}
