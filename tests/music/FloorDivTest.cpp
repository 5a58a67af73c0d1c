// Division rounded toward minus infinity, on both sides of zero.
#include "music/FloorDiv.h"

#include <gtest/gtest.h>

TEST(FloorDiv, RoundsDownOnBothSidesOfZero) {
    const struct {
        int32_t a, b, quotient;
    } cases[] = {
        {7, 2, 3},   {8, 2, 4},    {0, 5, 0},     {-7, 2, -4},
        {-8, 2, -4}, {-1, 32, -1}, {-33, 16, -3}, {-64 * 64, 8, -512},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FloorDiv(c.a, c.b), c.quotient) << c.a << " / " << c.b;
    }
}
