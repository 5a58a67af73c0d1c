// Tests of the adaptive triangle subdivision: level capacities, the depth a seed reaches, the points each
// depth holds and their order, the strict area test, and that every point lies on the seed triangle.
#include "geometry/Subdivide.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "tests/geometry/GeometryFixtures.h"

namespace {

void expectPoint(Point3 expected, Point3 actual) {
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.z, actual.z);
}

// Splits made at depth d of a seed: 1, 3, 6, 18, 36, 108, 216, 648 (times 3 leaving an even depth,
// times 2 leaving an odd one).
int32_t splitsAtDepth(int32_t d) {
    int32_t r = 1;
    for (int32_t i = 0; i < d; ++i) {
        r *= i % 2 == 0 ? 3 : 2;
    }
    return r;
}

} // namespace

TEST(Subdivide, LevelCapacityFollowsItsRecurrenceAndSaturates) {
    const int32_t expected[] = {1, 6, 21, 66, 201, 606, 1821, 5466};
    for (int32_t n = 1; n <= 8; ++n) {
        EXPECT_EQ(expected[n - 1], levelCapacity(n)) << "n = " << n;
    }
    EXPECT_EQ(1, levelCapacity(0));
    EXPECT_EQ(1, levelCapacity(-7));
    int64_t power = 1; // 3^(n-1)
    for (int32_t n = 1; n <= 19; ++n, power *= 3) {
        EXPECT_EQ((5 * power - 3) / 2, levelCapacity(n)) << "n = " << n;
    }
    EXPECT_EQ(968551221, levelCapacity(19));
    EXPECT_EQ(INT32_MAX, levelCapacity(20)); // (5 * 3^19 - 3) / 2 no longer fits
    EXPECT_EQ(INT32_MAX, levelCapacity(100));
}

TEST(Subdivide, EdgeCrossIsTheCrossOfTheSecondEdgeWithTheFirst) {
    const Point3 n = edgeCross({0, 0, 0}, {1, 0, 0}, {0, 1, 0}); // (c - a) x (b - a)
    expectPoint({0, 0, -1}, n);
    const Point3 a = {1, 2, 3}, b = {4, 6, 8}, c = {2, 5, 1};
    const Point3 u = {1, 3, -2}, w = {3, 4, 5}; // c - a, b - a
    const Point3 m = edgeCross(a, b, c);
    expectPoint({u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x}, m);
    EXPECT_FLOAT_EQ(static_cast<float>(std::sqrt(23.0 * 23 + 11 * 11 + 5 * 5)), doubledArea(a, b, c));
    EXPECT_FLOAT_EQ(1.0f, doubledArea({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    EXPECT_EQ(0.0f, doubledArea({0, 0, 0}, {1, 1, 1}, {2, 2, 2}));
}

TEST(Subdivide, ZeroAreaSeedStoresItsCentroidAndFirstCornerOnly) {
    const Chain chain(sampleTriangle({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, 0.01f));
    ASSERT_NE(nullptr, chain.head);
    EXPECT_EQ(1, chainLength(chain.head));
    EXPECT_EQ(nullptr, chain.head->next);
    ASSERT_EQ(6, chain.head->count);
    expectPoint({1, 1, 1}, chain.point(0, 0));
    expectPoint({0, 0, 0}, chain.point(0, 1));
}

// Right triangles with legs 1 and S have doubled area S; at threshold 0.01 the deepest depth is the
// smallest d with S / splitsAtDepth(d + 1) <= 0.01, and every depth d holds splitsAtDepth(d) splits of
// 6 floats (even d) or 3 floats (odd d).
TEST(Subdivide, SeedAreaSetsTheDeepestDepthAndEveryDepthHoldsItsSplits) {
    struct Case {
        float doubledArea;
        int32_t deepest;
    };
    const Case cases[] = {{0.02f, 0}, {0.05f, 1}, {0.1f, 2}, {0.3f, 3},
                          {0.5f, 4},  {1.0f, 4},  {2.0f, 5}, {4.0f, 6}};
    for (const Case& c : cases) {
        const Chain chain(sampleTriangle({0, 0, 0}, {1, 0, 0}, {0, c.doubledArea, 0}, 0.01f));
        ASSERT_EQ(c.deepest + 1, chainLength(chain.head)) << "S = " << c.doubledArea;
        EXPECT_EQ(chain.level(c.deepest), deepestLevel(chain.head));
        for (int32_t d = 0; d <= c.deepest; ++d) {
            const int32_t floatsPerSplit = d % 2 == 0 ? 6 : 3;
            EXPECT_EQ(floatsPerSplit * splitsAtDepth(d), chain.level(d)->count)
                << "S = " << c.doubledArea << " depth " << d;
        }
    }
}

TEST(Subdivide, UnitDoubledAreaAtOneHundredthReachesDepthFourWith216Floats) {
    const Chain chain(sampleTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.01f));
    ASSERT_EQ(5, chainLength(chain.head));
    const int32_t counts[] = {6, 9, 36, 54, 216};
    for (int32_t d = 0; d < 5; ++d) {
        EXPECT_EQ(counts[d], chain.level(d)->count) << "depth " << d;
    }
}

TEST(Subdivide, DepthZeroAlwaysHoldsSixFloats) {
    const float sizes[] = {1e-6f, 0.01f, 1.0f, 3.0f, 20.0f};
    for (float s : sizes) {
        const Chain chain(sampleTriangle({0, 0, 0}, {s, 0, 0}, {0, s, s}, 0.01f));
        EXPECT_EQ(6, chain.head->count) << "size " << s;
    }
}

// Seed 0, 3, 3 has doubled area 9, centroid (1, 1, 0) exactly, and three pieces of doubled area 3 exactly.
TEST(Subdivide, PieceWhoseDoubledAreaEqualsTheThresholdIsNotSplit) {
    const Point3 a = {0, 0, 0}, b = {3, 0, 0}, c = {0, 3, 0};
    const Chain atThreshold(sampleTriangle(a, b, c, 3.0f));
    EXPECT_EQ(1, chainLength(atThreshold.head));

    const Chain justBelow(sampleTriangle(a, b, c, std::nextafter(3.0f, 0.0f)));
    ASSERT_EQ(2, chainLength(justBelow.head));
    EXPECT_EQ(9, justBelow.level(1)->count);
}

TEST(Subdivide, PointsStandInDepthFirstOrderAndCornersReappearOnDeeperEvenDepths) {
    const Point3 a = {0, 0, 0}, b = {3, 0, 0}, c = {0, 3, 0}, g = {1, 1, 0};
    const Chain chain(sampleTriangle(a, b, c, 1.0f)); // pieces: 3 at depth 1, 1.5 at 2, 0.5 at 3
    ASSERT_EQ(3, chainLength(chain.head));
    expectPoint(g, chain.point(0, 0));
    expectPoint(a, chain.point(0, 1));
    // Depth 1 splits pieces (a, g, b), (b, g, c), (c, g, a) at the midpoint of each piece's first and last
    // corner.
    expectPoint({1.5f, 0, 0}, chain.point(1, 0));
    expectPoint({1.5f, 1.5f, 0}, chain.point(1, 1));
    expectPoint({0, 1.5f, 0}, chain.point(1, 2));
    // Depth 2 gets the halves (a, g, m), (g, b, m), ... in turn; each stores its centroid then its first
    // corner.
    ASSERT_EQ(36, chain.level(2)->count);
    const Point3 corners[] = {a, g, b, g, c, g};
    for (int32_t j = 0; j < 6; ++j) {
        expectPoint(corners[j], chain.point(2, 2 * j + 1));
    }
    const Point3 m = {1.5f, 0, 0};
    expectPoint({(a.x + g.x + m.x) * 0.3333333432674408f, (a.y + g.y + m.y) * 0.3333333432674408f, 0},
                chain.point(2, 0));

    const Chain deep(sampleTriangle(a, b, c, 0.05f));
    ASSERT_GE(chainLength(deep.head), 5);
    expectPoint(a, deep.point(4, 1)); // the seed's first corner heads depth 4 too
}

TEST(Subdivide, EveryPointLiesOnTheSeedTriangle) {
    const Point3 a = {0.5f, -1.0f, 2.0f}, b = {3.0f, 0.25f, 1.0f}, c = {-0.75f, 2.5f, 0.0f};
    const Chain chain(sampleTriangle(a, b, c, 0.01f));
    ASSERT_EQ(8, chainLength(chain.head)); // doubled area about 12.1
    // Barycentric coordinates of each point in the seed's plane.
    const double e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
    const double d11 = e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2];
    const double d12 = e1[0] * e2[0] + e1[1] * e2[1] + e1[2] * e2[2];
    const double d22 = e2[0] * e2[0] + e2[1] * e2[1] + e2[2] * e2[2];
    const double det = d11 * d22 - d12 * d12;
    int32_t checked  = 0;
    for (const SampleLevel* level = chain.head; level != nullptr; level = level->next) {
        for (int32_t i = 0; i < level->count; i += 3) {
            const double p[3] = {level->items[i] - a.x, level->items[i + 1] - a.y, level->items[i + 2] - a.z};
            const double p1   = p[0] * e1[0] + p[1] * e1[1] + p[2] * e1[2];
            const double p2   = p[0] * e2[0] + p[1] * e2[1] + p[2] * e2[2];
            const double v    = (d22 * p1 - d12 * p2) / det;
            const double w    = (d11 * p2 - d12 * p1) / det;
            const double off[3] = {p[0] - v * e1[0] - w * e2[0], p[1] - v * e1[1] - w * e2[1],
                                   p[2] - v * e1[2] - w * e2[2]};
            ASSERT_GE(v, -1e-5);
            ASSERT_GE(w, -1e-5);
            ASSERT_LE(v + w, 1 + 1e-5);
            ASSERT_LT(std::sqrt(off[0] * off[0] + off[1] * off[1] + off[2] * off[2]), 1e-4);
            ++checked;
        }
    }
    EXPECT_EQ(2 + 3 + 12 + 18 + 72 + 108 + 432 + 648, checked);
}
