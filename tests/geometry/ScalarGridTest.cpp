// Tests of the whole-grid operations: the ball kernel, the fade, and adding one grid into another
// at an offset with clipping.
#include "geometry/ScalarGrid.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/geometry/GeometryFixtures.h"

namespace {

// Pins the ball kernel's values sample by sample, then uses that kernel as the stamp for adding
// into and fading a 32-sample cube. Expected values come from the kernel's own samples shifted by
// the stamp's offset, and whole-grid sums show that nothing landed elsewhere.
TEST(ScalarGrid, BallKernelPeaksAt23SeventhsInItsMiddleAndIsZeroFromDistance3AndAHalf) {
    const Kernel k;
    ASSERT_NE(k.grid, nullptr);
    ASSERT_EQ(k.grid->sizeX, 8);
    // The centre lies at 3.5, between samples, so these eight share the peak: distance^2 is 3 *
    // 0.25 = 0.75, and 3.5 - 0.75 / 3.5 = 23/7.
    for (int32_t z : {3, 4})
        for (int32_t y : {3, 4})
            for (int32_t x : {3, 4})
                EXPECT_FLOAT_EQ(k.at(x, y, z), 23.0f / 7.0f);
    EXPECT_FLOAT_EQ(k.at(3, 3, 1),
                    11.0f / 7.0f);  // distance^2 6.75: 3.5 - 6.75 / 3.5
    EXPECT_EQ(k.at(3, 3, 0), 0.0f); // distance^2 12.75 > 3.5^2
    EXPECT_EQ(k.at(0, 0, 0), 0.0f);
    EXPECT_EQ(k.at(7, 7, 7), 0.0f);
    int32_t positive = 0;
    for (int32_t z = 0; z < 8; ++z)
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                const double d2 = (x - 3.5) * (x - 3.5) + (y - 3.5) * (y - 3.5) + (z - 3.5) * (z - 3.5);
                // No sample falls on the sphere itself: the nearest squared distances are 10.75
                // inside and 12.75 outside 12.25.
                if (d2 >= 3.5 * 3.5) {
                    EXPECT_EQ(k.at(x, y, z), 0.0f) << x << y << z;
                }
                EXPECT_GE(k.at(x, y, z), 0.0f);
                positive += k.at(x, y, z) > 0.0f;
                // Mirroring x and turning the axes together give the mirror symmetry in y and z
                // too.
                EXPECT_EQ(k.at(x, y, z), k.at(7 - x, y, z));
                EXPECT_EQ(k.at(x, y, z), k.at(z, x, y));
            }
    // 160 samples lie inside the radius, 20 in each octant, so this is a loose floor.
    EXPECT_GT(positive, 100);
}

TEST(ScalarGrid, OneStampThenOneFadeLowersThePeakByFourTenthsAndNeverBelowZero) {
    // The exact comparisons need a new grid to start at zero.
    Grid field(32);
    const Kernel k;
    addGridAt(*field.grid, *k.grid, 10, 11, 12);
    EXPECT_FLOAT_EQ(field.max(), 23.0f / 7.0f);
    EXPECT_FLOAT_EQ(field.at(13, 14, 15), 23.0f / 7.0f);
    EXPECT_FLOAT_EQ(field.at(14, 15, 16), 23.0f / 7.0f);
    EXPECT_EQ(field.at(12, 14, 15), k.at(2, 3, 3));
    EXPECT_NEAR(field.sum(), k.sum(), 1e-3);

    fadeGrid(*field.grid, 0.4f);
    EXPECT_FLOAT_EQ(field.max(), 23.0f / 7.0f - 0.4f); // about 2.8857
    EXPECT_EQ(field.min(), 0.0f);
    // Kernel sample (3, 2, 0) is outside the ball, so the fade must hold it at 0.
    EXPECT_FLOAT_EQ(field.at(13, 13, 12), std::max(0.0f, k.at(3, 2, 0) - 0.4f));
    // Eleven fades take off 4.4, more than the peak.
    for (int i = 0; i < 10; ++i)
        fadeGrid(*field.grid, 0.4f);
    EXPECT_EQ(field.max(), 0.0f);
    EXPECT_EQ(field.min(), 0.0f);
}

TEST(ScalarGrid, StampingClipsAtTheFarEdgesOfTheTarget) {
    Grid field(32);
    const Kernel k;
    // Only x 0 to 3 and z 0 to 1 of the kernel fit; y fits whole.
    addGridAt(*field.grid, *k.grid, 28, 0, 30);
    double kept = 0.0;
    for (int32_t z = 0; z < 2; ++z)
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 4; ++x) {
                kept += k.at(x, y, z);
                EXPECT_EQ(field.at(28 + x, y, 30 + z), k.at(x, y, z));
            }
    // A clipped sample wrapped into another row would raise this sum.
    EXPECT_NEAR(field.sum(), kept, 1e-4);
    addGridAt(*field.grid, *k.grid, 24, 24,
              24); // the largest offset in use fits whole
    EXPECT_NEAR(field.sum(), kept + k.sum(), 1e-3);
}

} // namespace
