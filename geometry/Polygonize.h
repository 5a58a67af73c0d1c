// The isosurface polygonizer: cuts the level surface out of a 32 x 32 x 32 sample grid by
// splitting every grid cube into six tetrahedra around its main diagonal (marching tetrahedra)
// and writes the crossing triangles, three Point3 each, in grid space.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/Point3.h"

// The polygonizer's grid: 32 samples along each axis, x fastest, then y, then z.
constexpr int32_t PolygonizeGridSize    = 32;
constexpr int32_t PolygonizeSampleCount = PolygonizeGridSize * PolygonizeGridSize * PolygonizeGridSize;

// The scenes' triangle buffers: 8,000,000 bytes, room for 222,222 whole triangles.
constexpr size_t TriangleBufferBytes     = 8000000;
constexpr int32_t TriangleBufferCapacity = static_cast<int32_t>(TriangleBufferBytes / (3 * sizeof(Point3)));

// A corner of the unit cube, as offsets from the cube's lowest sample.
struct CubeOffset {
    int32_t dx, dy, dz; // 0 or 1 each
};

// The six tetrahedra of a cube. Each holds the diagonal (0,0,0)-(1,1,1) and one path between
// them along two axes; the six paths are the six orders of the axes, so neighbouring cubes cut
// their shared faces along the same diagonals.
// clang-format off
inline constexpr CubeOffset TetrahedronTable[6][4] = {
    //  corner 0    corner 1    corner 2    corner 3
    {{1, 1, 1}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}},  // 0
    {{1, 1, 1}, {0, 0, 0}, {0, 0, 1}, {1, 0, 1}},  // 1
    {{1, 1, 1}, {0, 0, 0}, {0, 1, 0}, {0, 1, 1}},  // 2
    {{1, 1, 1}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}},  // 3
    {{1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}},  // 4
    {{1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}},  // 5
};
// clang-format on

// Writes the point where the level crosses the edge from `from` (value fromValue) to `to`
// (value toValue): u = (level - fromValue) / (toValue - fromValue), result = (to - from) * u + from
// per axis. The two values must differ.
inline void interpolateEdge(const Point3& from, const Point3& to, float fromValue, float toValue, float level,
                            Point3& result) {
    const float u = (level - fromValue) / (toValue - fromValue);
    result.x      = (to.x - from.x) * u + from.x;
    result.y      = (to.y - from.y) * u + from.y;
    result.z      = (to.z - from.z) * u + from.z;
}

// Cuts one tetrahedron by the level. Corners strictly above the level are "above", the others
// "below", both lists in corner order. One above corner gives one triangle around it, three give
// one triangle around the below corner, two give the quadrilateral between them as two
// triangles; none or four give nothing. Writes 0, 3 or 6 points at cursor and advances it; the
// caller makes sure there is room for 6.
void polygonizeTetrahedron(const Point3 corners[4], const float cornerValues[4], float level,
                           Point3*& cursor);

// Polygonizes the 32,768 samples of values (layout above) at level. Cubes are visited x outermost,
// then y, then z; a cube whose samples are all strictly below the level, or none of them is,
// yields nothing; otherwise its tetrahedra 0 to 5 are cut in table order. Writes at most capacity
// whole triangles from the start of out, stopping at the last one that fits, and returns the
// number written. Allocates nothing.
int32_t polygonize(const float* values, float level, Point3* out, int32_t capacity);
