// The polygonizer written out plainly, the reference the fast walk is checked against in the tests
// and timed beside in the benchmarks: every cube in x, y, z loop order with its eight samples
// classified afresh, cubes with none or all eight below the level skipped, and the six tetrahedra
// cut one by one in table order.
#pragma once

#include "geometry/Polygonize.h"

#include <cstdint>

// Writes three points a triangle from out on and returns the number of triangles; out needs room
// for every triangle the field yields (at most 12 a cube), as nothing is checked.
inline int32_t plainPolygonize(const float* values, float level, Point3* out) {
    constexpr int32_t N = PolygonizeGridSize;
    auto sample         = [&](int32_t x, int32_t y, int32_t z) { return values[x + N * (y + N * z)]; };
    Point3* cursor      = out;
    for (int32_t x = 0; x < N - 1; ++x) {
        for (int32_t y = 0; y < N - 1; ++y) {
            for (int32_t z = 0; z < N - 1; ++z) {
                int32_t below = 0;
                for (int32_t c = 0; c < 8; ++c) {
                    below += sample(x + (c & 1), y + ((c >> 1) & 1), z + (c >> 2)) < level;
                }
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
                        cornerValues[k] = sample(x + o.dx, y + o.dy, z + o.dz);
                    }
                    polygonizeTetrahedron(corners, cornerValues, level, cursor);
                }
            }
        }
    }
    return static_cast<int32_t>((cursor - out) / 3);
}
