// The synthesiser's elementary functions are total: every double gives a result, quickly, without
// an undefined conversion, and the results the song's recipes need are exact or near it.
#include "music/DetMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double Infinity   = std::numeric_limits<double>::infinity();
constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(DetMath, PowersOfTwoAreExactAndTheExtremesAreZeroOrInfinity) {
    struct Case {
        double x, expected;
    };
    // The edges of double: 1023 is the largest whole exponent that stays finite and 1024
    // overflows; -1022 gives the smallest normal number and -1074 the smallest subnormal. 2 to the
    // -1076 is under half of that, so it rounds to 0.
    const Case cases[] = {
        {0, 1},           {10, 1024},         {-3, 0.125},
        {1023, 0x1p1023}, {-1022, 0x1p-1022}, {-1074, 0x1p-1074},
        {1024, Infinity}, {1e300, Infinity},  {Infinity, Infinity},
        {-1076, 0},       {-1e300, 0},        {-Infinity, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detmath::Exp2(c.x), c.expected) << c.x;
    EXPECT_NEAR(detmath::Exp2(0.5), std::sqrt(2.0), 1e-15);
    // The result is about 7.6e-13, so 1e-27 is as strict in proportion as the 1e-15 above.
    EXPECT_NEAR(detmath::Exp2(-40.25), std::exp2(-40.25), 1e-27);
    // NaN is unequal even to itself, so EXPECT_EQ could not test for it.
    EXPECT_TRUE(std::isnan(detmath::Exp2(NotANumber)));
    EXPECT_EQ(detmath::Exp(-1e300), 0);
    EXPECT_EQ(detmath::Exp(1e300), Infinity);
    EXPECT_NEAR(detmath::Exp(1), std::exp(1.0), 1e-15);
}

TEST(DetMath, RoundGoesHalfAwayFromZeroAndSaturates) {
    struct Case {
        double x;
        int64_t expected;
    };
    // Converting a double outside the range of int64_t, or NaN, is undefined in C++, so those
    // inputs must be caught first: they give the nearest limit, and NaN gives 0.
    const Case cases[] = {
        {2.5, 3},
        {-2.5, -3},
        {2.49, 2},
        {0x1p62, int64_t{1} << 62},
        {1e300, std::numeric_limits<int64_t>::max()},
        {Infinity, std::numeric_limits<int64_t>::max()},
        {-1e300, std::numeric_limits<int64_t>::min()},
        {-Infinity, std::numeric_limits<int64_t>::min()},
        {NotANumber, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detmath::Round(c.x), c.expected) << c.x;
}

TEST(DetMath, SinesOfEveryDoubleAreNumbersOrNotANumber) {
    EXPECT_NEAR(detmath::Sin(detmath::Pi / 6), 0.5, 1e-15);
    EXPECT_NEAR(detmath::Cos(1e6), std::cos(1e6), 1e-9);
    // Neighbouring doubles near 1e300 lie many periods apart, so the test asks just for a value
    // within the range of a sine.
    EXPECT_LE(std::abs(detmath::Sin(1e300)), 1.0 + 1e-9);
    EXPECT_TRUE(std::isnan(detmath::Sin(Infinity)));
    EXPECT_TRUE(std::isnan(detmath::Sin(NotANumber)));
}
