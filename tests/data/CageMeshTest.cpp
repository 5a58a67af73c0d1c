// Tests of the built-in cage mesh: its extents and radii, that every triangle faces the centre, and
// that it is one closed shell but for six rims of 24 sides.
#include "data/CageMesh.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The squares are taken in double, so the radii compared below with limits a few thousandths apart
// carry no float rounding from the squaring.
double length(const Point3& p) {
    return std::sqrt(static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y +
                     static_cast<double>(p.z) * p.z);
}

// Corners lie flat, three to a triangle: corner 1 of triangle 2 is entry 3 * 2 + 1 = 7.
int32_t index(int32_t triangle, int32_t corner) {
    return CageMesh.indices[3 * triangle + corner];
}

} // namespace

TEST(CageMesh, EveryVertexIsUsedAndLiesInTheShellBetweenItsRadii) {
    std::vector<int32_t> uses(CageVertexCount, 0);
    for (int32_t i = 0; i < 3 * CageTriangleCount; ++i)
        ++uses[CageMesh.indices[i]];
    double nearest = 1e9, farthest = 0.0;
    for (int32_t v = 0; v < CageVertexCount; ++v) {
        const Point3& p = CageMesh.vertices[v];
        EXPECT_GT(uses[v], 0) << "vertex " << v;
        for (float c : {p.x, p.y, p.z}) {
            EXPECT_GE(c, -1.5f) << "vertex " << v;
            EXPECT_LE(c, 1.5f) << "vertex " << v;
        }
        nearest  = std::min(nearest, length(p));
        farthest = std::max(farthest, length(p));
    }
    EXPECT_GE(nearest, 1.794);
    EXPECT_LE(farthest, 2.099);
    // With the two limits above, this pins the radii from both sides: nearest in [1.794, 1.80),
    // farthest in (2.09, 2.099]. A mesh shrunk to fit well inside the shell fails too.
    EXPECT_LT(nearest, 1.80) << "the rims come close to the stated inner radius";
    EXPECT_GT(farthest, 2.09) << "the corners reach out to the stated outer radius";
}

TEST(CageMesh, EveryTriangleRunsCounterClockwiseSeenFromInside) {
    for (int32_t t = 0; t < CageTriangleCount; ++t) {
        const Point3 &a = CageMesh.vertices[index(t, 0)], &b = CageMesh.vertices[index(t, 1)],
                     &c    = CageMesh.vertices[index(t, 2)];
        const double e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
        // The cross product of e1 and e2: its length is twice the area, and its direction follows
        // the winding.
        const double n[3]      = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                  e1[0] * e2[1] - e1[1] * e2[0]};
        // The origin lies inside the shell, so the vector to the triangle's middle points
        // outwards. For a middle at (1.5, 0, 0) the normal needs a negative x to pass.
        const double centre[3] = {(a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0, (a.z + b.z + c.z) / 3.0};
        const double area      = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 2.0;
        EXPECT_GT(area, 1e-4) << "triangle " << t;
        // Counter-clockwise seen from the origin: the right-hand normal points back at it.
        EXPECT_LT(n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2], 0.0) << "triangle " << t;
    }
}

TEST(CageMesh, ShellIsClosedButForSixOctagonalRimsOfTwentyFourSides) {
    // Neighbours wound alike run their shared side in opposite directions, so a count of 2 means a
    // flipped triangle or a third one on that side.
    std::map<std::pair<int32_t, int32_t>, int32_t> directed;
    for (int32_t t = 0; t < CageTriangleCount; ++t)
        for (int32_t k = 0; k < 3; ++k)
            ++directed[{index(t, k), index(t, (k + 1) % 3)}];
    std::map<int32_t, int32_t> rimNext; // open side a -> b
    std::set<std::pair<int32_t, int32_t>> sides;
    for (const auto& [side, count] : directed) {
        EXPECT_EQ(1, count) << "a side run twice the same way: " << side.first << "-" << side.second;
        sides.insert({std::min(side.first, side.second), std::max(side.first, side.second)});
        if (directed.count({side.second, side.first}) == 0) {
            // Checked before the store, which would overwrite the first rim's side. One way out of
            // each rim vertex lets the walk below follow rimNext without a choice.
            EXPECT_EQ(0u, rimNext.count(side.first)) << "two rims meet at vertex " << side.first;
            rimNext[side.first] = side.second;
        }
    }
    EXPECT_EQ(420u, sides.size());
    EXPECT_EQ(144u, rimNext.size());
    // Euler's count: a sphere gives 2 and each opening takes away 1, so 2 - 6 = -4. The 276 shared
    // and 144 open sides make 2 * 276 + 144 = 696 corners, hence 232 triangles and 184 vertices.
    EXPECT_EQ(-4, CageVertexCount - static_cast<int32_t>(sides.size()) + CageTriangleCount);

    // Follow each rim round: six loops of 24, each round the middle of one face of the cube.
    std::set<int32_t> seen;
    std::set<std::pair<int32_t, int32_t>> faces; // (axis, sign)
    for (const auto& [start, unused] : rimNext) {
        if (seen.count(start))
            continue;
        int32_t count = 0;
        double sum[3] = {0.0, 0.0, 0.0};
        // The test count == 0 lets the walk leave start, where it also ends. The limit of 144
        // inside stops a walk that falls into a loop without start in it.
        for (int32_t v = start; count == 0 || v != start; v = rimNext.at(v)) {
            seen.insert(v);
            ++count;
            sum[0] += CageMesh.vertices[v].x;
            sum[1] += CageMesh.vertices[v].y;
            sum[2] += CageMesh.vertices[v].z;
            ASSERT_LE(count, 144);
        }
        EXPECT_EQ(24, count);
        // The sums of a rim round a face's middle nearly cancel on two axes, so the largest one
        // names the axis the face is square to.
        int32_t axis = 0;
        for (int32_t k = 1; k < 3; ++k)
            if (std::fabs(sum[k]) > std::fabs(sum[axis]))
                axis = k;
        const double along = sum[axis] / count;
        EXPECT_GT(std::fabs(along), 1.4) << "the rim lies at a face";
        for (int32_t k = 0; k < 3; ++k) {
            if (k != axis) {
                EXPECT_NEAR(0.0, sum[k] / count, 1e-4) << "the rim is centred on its face";
            }
        }
        faces.insert({axis, along > 0.0 ? 1 : -1});
    }
    EXPECT_EQ(6u, faces.size()) << "one opening on each face";
}
