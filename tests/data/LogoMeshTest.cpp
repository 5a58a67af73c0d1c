// Tests of the built-in logo mesh: its extents, flatness, that every triangle runs clockwise seen
// from +z, that every vertex is used, and that no two triangles overlap.
#include "data/LogoMesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The z coordinate is dropped, which loses nothing while the first test finds z at 0 everywhere.
// Doubles hold the mesh's float coordinates exactly, so rounding enters only in the arithmetic
// below.
struct Flat {
    double x, y;
};

Flat corner(int32_t triangle, int32_t k) {
    const Point3& p = LogoMesh.vertices[LogoMesh.indices[3 * triangle + k]];
    return {p.x, p.y};
}

// Cross product of the sides a-b and a-c: negative when a, b, c run clockwise with y up, zero when
// they lie on one line. For (0,0), (0,1), (1,0) it gives 0 * 0 - 1 * 1 = -1.
double doubledArea(Flat a, Flat b, Flat c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// True when the insides of two triangles share area (sides and corners may touch).
bool overlap(const Flat s[3], const Flat t[3]) {
    // Two triangles are apart exactly when a line along one of their six sides separates them, so
    // the sides of both must be tried.
    const Flat* both[2] = {s, t};
    for (const Flat* tri : both)
        for (int32_t k = 0; k < 3; ++k) {
            const Flat a = tri[k], b = tri[(k + 1) % 3];
            // The normal is left at the side's own length, so each projection below is a distance
            // multiplied by that length.
            const double nx = b.y - a.y, ny = a.x - b.x;
            double lo[2] = {1e30, 1e30}, hi[2] = {-1e30, -1e30};
            for (int32_t w = 0; w < 2; ++w)
                for (int32_t i = 0; i < 3; ++i) {
                    const double d = both[w][i].x * nx + both[w][i].y * ny;
                    lo[w]          = std::min(lo[w], d);
                    hi[w]          = std::max(hi[w], d);
                }
            // Neighbours sharing a side project to ranges that meet at one value, and rounding
            // could make them seem to cross. The slack is a distance of 1e-7, scaled like the
            // projections.
            const double slack = 1e-7 * std::sqrt(nx * nx + ny * ny);
            if (hi[0] <= lo[1] + slack || hi[1] <= lo[0] + slack)
                return false; // a separating side
        }
    return true;
}

} // namespace

TEST(LogoMesh, FlatLetteringInItsBoxWithEveryVertexUsed) {
    std::vector<int32_t> uses(LogoVertexCount, 0);
    for (int32_t i = 0; i < 3 * LogoTriangleCount; ++i)
        ++uses[LogoMesh.indices[i]];
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    for (int32_t v = 0; v < LogoVertexCount; ++v) {
        const Point3& p = LogoMesh.vertices[v];
        EXPECT_EQ(0.0f, p.z) << "vertex " << v;
        EXPECT_GT(uses[v], 0) << "vertex " << v;
        lo[0] = std::min(lo[0], p.x);
        lo[1] = std::min(lo[1], p.y);
        hi[0] = std::max(hi[0], p.x);
        hi[1] = std::max(hi[1], p.y);
    }
    EXPECT_NEAR(-4.653, lo[0], 1e-3);
    EXPECT_NEAR(3.066, hi[0], 1e-3);
    EXPECT_NEAR(-1.262, lo[1], 1e-3);
    EXPECT_NEAR(1.566, hi[1], 1e-3);
}

TEST(LogoMesh, EveryTriangleRunsClockwiseSeenFromPlusZ) {
    for (int32_t t = 0; t < LogoTriangleCount; ++t) {
        const double area = doubledArea(corner(t, 0), corner(t, 1), corner(t, 2)) / 2.0;
        // The bound lies below zero so that slivers and flat triangles fail too, not just
        // counter-clockwise ones.
        EXPECT_LT(area, -1e-5) << "triangle " << t;
    }
}

TEST(LogoMesh, NoTwoTrianglesOverlap) {
    int32_t overlaps = 0;
    for (int32_t s = 0; s < LogoTriangleCount; ++s)
        for (int32_t t = s + 1; t < LogoTriangleCount; ++t) {
            const Flat a[3] = {corner(s, 0), corner(s, 1), corner(s, 2)};
            const Flat b[3] = {corner(t, 0), corner(t, 1), corner(t, 2)};
            if (overlap(a, b)) {
                ++overlaps;
                ADD_FAILURE() << "triangles " << s << " and " << t << " overlap";
            }
        }
    EXPECT_EQ(0, overlaps);
}
