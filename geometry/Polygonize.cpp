// The isosurface polygonizer. Whole cubes are rejected with bit masks of the samples below and
// above the level (32 samples along x in one word), and every remaining cube is cut with a case
// table, built at compile time from the tetrahedron table and the tetrahedron rule, that lists
// for each pattern of above corners the crossing edges of all six tetrahedra in output order.
#include "geometry/Polygonize.h"

#include <array>
#include <bit>

namespace {

constexpr int32_t N         = PolygonizeGridSize;
constexpr int32_t Cubes     = N - 1;             // cubes along each axis
constexpr uint32_t CubeBits = (1u << Cubes) - 1; // one bit per cube along x

// Cube corner number: dx + 2 dy + 4 dz.
constexpr int32_t cornerNumber(const CubeOffset& c) {
    return c.dx + 2 * c.dy + 4 * c.dz;
}

// One directed crossing edge of a cube: from corner `from` to corner `to` (corner numbers).
struct CubeEdge {
    uint8_t from;
    uint8_t to;
};

// The points of one above-corner pattern: up to six tetrahedra of two triangles.
struct CubeCase {
    uint8_t pointCount;
    CubeEdge edges[36];
};

// The tetrahedron rule of polygonizeTetrahedron, played on corner numbers.
constexpr std::array<CubeCase, 256> makeCubeCases() {
    std::array<CubeCase, 256> cases{};
    for (int32_t code = 0; code < 256; ++code) {
        CubeCase& out  = cases[code];
        out.pointCount = 0;
        auto emit      = [&out](int32_t from, int32_t to) {
            out.edges[out.pointCount] = CubeEdge{static_cast<uint8_t>(from), static_cast<uint8_t>(to)};
            ++out.pointCount;
        };
        for (const auto& tetrahedron : TetrahedronTable) {
            int32_t a[4]   = {};
            int32_t b[4]   = {};
            int32_t aCount = 0;
            int32_t bCount = 0;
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

// Offset of each cube corner in the sample array.
constexpr int32_t CornerStride[8] = {0, 1, N, N + 1, N* N, N* N + 1, N* N + N, N* N + N + 1};

// Two bits (samples x and x + 1) of a row mask, as corner bits.
inline uint32_t pairAt(uint32_t rowMask, int32_t x) {
    return (rowMask >> x) & 3u;
}

} // namespace

void polygonizeTetrahedron(const Point3 corners[4], const float cornerValues[4], float level,
                           Point3*& cursor) {
    int32_t above[4];
    int32_t below[4];
    int32_t aboveCount = 0;
    int32_t belowCount = 0;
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
            uint32_t below   = 0;
            uint32_t above   = 0;
            for (int32_t x = 0; x < N; ++x) {
                below |= static_cast<uint32_t>(row[x] < level) << x;
                above |= static_cast<uint32_t>(row[x] > level) << x;
            }
            belowRows[z][y] = below;
            aboveRows[z][y] = above;
        }
    }

    // Mixed cubes, gathered into columns along z: bit z of mixedColumns[x][y] says cube (x, y, z)
    // has samples both below and not below the level.
    uint32_t mixedColumns[Cubes][Cubes] = {};
    for (int32_t z = 0; z < Cubes; ++z) {
        for (int32_t y = 0; y < Cubes; ++y) {
            const uint32_t r0 = belowRows[z][y], r1 = belowRows[z][y + 1];
            const uint32_t r2 = belowRows[z + 1][y], r3 = belowRows[z + 1][y + 1];
            const uint32_t all  = r0 & r1 & r2 & r3;
            const uint32_t none = ~(r0 | r1 | r2 | r3);
            uint32_t mixed      = ~((all & (all >> 1)) | (none & (none >> 1))) & CubeBits;
            while (mixed != 0) {
                const int32_t x = std::countr_zero(mixed);
                mixed &= mixed - 1;
                mixedColumns[x][y] |= 1u << z;
            }
        }
    }

    Point3* cursor    = out;
    int32_t remaining = capacity;
    for (int32_t x = 0; x < Cubes; ++x) {
        for (int32_t y = 0; y < Cubes; ++y) {
            uint32_t column = mixedColumns[x][y];
            while (column != 0) {
                const int32_t z = std::countr_zero(column);
                column &= column - 1;

                const uint32_t code = pairAt(aboveRows[z][y], x) | pairAt(aboveRows[z][y + 1], x) << 2 |
                                      pairAt(aboveRows[z + 1][y], x) << 4 |
                                      pairAt(aboveRows[z + 1][y + 1], x) << 6;
                const CubeCase& cube = CubeCases[code];
                int32_t points       = cube.pointCount;
                if (points == 0) {
                    continue;
                }
                const bool last = points / 3 >= remaining;
                if (last) {
                    points = remaining * 3;
                }

                const float* base = values + x + N * (y + N * z);
                float cornerValues[8];
                for (int32_t c = 0; c < 8; ++c) {
                    cornerValues[c] = base[CornerStride[c]];
                }
                const float fx = static_cast<float>(x), fy = static_cast<float>(y),
                            fz = static_cast<float>(z);
                for (int32_t i = 0; i < points; ++i) {
                    const CubeEdge e = cube.edges[i];
                    const Point3 from{fx + static_cast<float>(e.from & 1),
                                      fy + static_cast<float>((e.from >> 1) & 1),
                                      fz + static_cast<float>(e.from >> 2)};
                    const Point3 to{fx + static_cast<float>(e.to & 1),
                                    fy + static_cast<float>((e.to >> 1) & 1),
                                    fz + static_cast<float>(e.to >> 2)};
                    interpolateEdge(from, to, cornerValues[e.from], cornerValues[e.to], level, *cursor);
                    ++cursor;
                }
                remaining -= points / 3;
                if (last) {
                    return capacity;
                }
            }
        }
    }
    return static_cast<int32_t>((cursor - out) / 3);
}
