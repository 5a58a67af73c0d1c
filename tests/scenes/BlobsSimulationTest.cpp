// Tests of the blob simulation: which blobs a step stamps in which song orders, where, and the
// catch-up's steps between frames.
#include "scenes/SceneBlobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

#include "tests/geometry/GeometryFixtures.h"

namespace {

TEST(BlobsSimulation, StepStampsBlobOneAlwaysBlobsTwoAndThreeFromOrderSixAndBlobFourFromOrderSeven) {
    const Kernel k;
    struct Case {
        int32_t order, row, blobs;
    };
    for (const Case& c : {Case{5, 10, 1}, Case{6, 10, 3}, Case{6, 40, 3}, Case{7, 10, 4}, Case{14, 63, 4}}) {
        for (float t : {40.0f, 77.35f, 123.4f}) {
            Grid field(32);
            stepBlobs(*field.grid, *k.grid, t, c.order, c.row);
            EXPECT_NEAR(field.sum(), c.blobs * k.sum(), 1e-3) << c.order << ":" << c.row << " at " << t;
        }
    }
}

TEST(BlobsSimulation, BlobsTwoAndThreeChangeTheirRatesAtRow30OnlyFromOrderSeven) {
    const Kernel k;
    int32_t differ = 0;
    for (int32_t i = 0; i < 40; ++i) {
        const float t = 50.0f + 0.37f * static_cast<float>(i);
        Grid early6(32), late6(32), early7(32), late7(32);
        stepBlobs(*early6.grid, *k.grid, t, 6, 29);
        stepBlobs(*late6.grid, *k.grid, t, 6, 30);
        stepBlobs(*early7.grid, *k.grid, t, 7, 29);
        stepBlobs(*late7.grid, *k.grid, t, 7, 30);
        EXPECT_TRUE(early6.same(late6)) << t;
        differ += !early7.same(late7);
    }
    EXPECT_GT(differ, 30);
}

TEST(BlobsSimulation, BlobThreeMirrorsBlobTwoThroughTheMiddleOfTheField) {
    const Kernel k;
    // Order 6 holds blobs 1, 2 and 3; take blob 1 away by subtracting an order-5
    // step.
    for (float t : {41.0f, 63.3f, 88.8f}) {
        Grid three(32), one(32);
        stepBlobs(*three.grid, *k.grid, t, 6, 5);
        stepBlobs(*one.grid, *k.grid, t, 5, 5);
        std::vector<float> pair(32 * 32 * 32);
        for (int32_t i = 0; i < 32 * 32 * 32; ++i)
            pair[i] = three.grid->values[i] - one.grid->values[i];
        // Stamps at offsets o and 24 - o, truncated: along each axis the pair's
        // centre of mass is 15.5 when o is whole and 15 otherwise (trunc(o) +
        // trunc(24 - o) = 23).
        double moment[3] = {0, 0, 0}, total = 0;
        for (int32_t z = 0; z < 32; ++z)
            for (int32_t y = 0; y < 32; ++y)
                for (int32_t x = 0; x < 32; ++x) {
                    const double v = pair[static_cast<size_t>(x + 32 * (y + 32 * z))];
                    moment[0] += v * x, moment[1] += v * y, moment[2] += v * z, total += v;
                }
        EXPECT_NEAR(total, 2 * k.sum(), 1e-3);
        for (double m : moment) {
            const double centre = m / total;
            EXPECT_TRUE(std::abs(centre - 15.0) < 1e-4 || std::abs(centre - 15.5) < 1e-4)
                << centre << " at " << t;
        }
    }
}

TEST(BlobsSimulation, StepStampsEachBlobWhereItsPathIsAtThatTime) {
    // The blobs' places at t = 20 s, worked out apart from the code (each
    // coordinate lies at least 0.04 from a whole number, so single precision
    // truncates it the same way).
    struct Case {
        int32_t row;
        int32_t offsets[4][3]; // blobs 1 to 4
    };
    const Case cases[] = {
        {10, {{22, 10, 21}, {13, 13, 10}, {10, 10, 13}, {17, 14, 14}}},
        {40, {{22, 10, 21}, {13, 9, 18}, {10, 14, 5}, {17, 14, 14}}},
    };
    const Kernel k;
    for (const Case& c : cases) {
        Grid stepped(32), expected(32);
        stepBlobs(*stepped.grid, *k.grid, 20.0f, 7, c.row);
        for (const auto& o : c.offsets)
            addGridAt(*expected.grid, *k.grid, o[0], o[1], o[2]);
        EXPECT_TRUE(stepped.same(expected)) << "row " << c.row;
    }
}

} // namespace
