// Elementary functions for the synthesiser built from + - * / and floor only, so that the sample
// values come out bit for bit the same in every build (optimised or not, any libm, any of the
// programs' processors). Each is total: every double, infinities and not-a-number included, gives a
// result in a bounded number of steps.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace detmath {

constexpr double Pi = 3.14159265358979323846;

// sin(x) by reduction to [-pi/2, pi/2] and a Taylor series to x^21 (error below 1e-15).
inline double Sin(double x) {
    double turns = std::floor(x / (2.0 * Pi) + 0.5);
    double r     = x - turns * (2.0 * Pi); // -pi .. pi
    if (r > Pi / 2.0)
        r = Pi - r;
    else if (r < -Pi / 2.0)
        r = -Pi - r;
    const double r2 = r * r;
    double term     = r;
    double sum      = r;
    for (int k = 1; k <= 10; ++k) {
        term = -term * r2 / static_cast<double>((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

inline double Cos(double x) {
    return Sin(x + Pi / 2.0);
}

// 2^x: the fraction by a Taylor series of e^(f ln 2), whole powers by doubling or halving. Below
// -1100 the result is 0 and from 1024 on infinite whatever the fraction (a double's exponent
// spans -1074..1023), so the whole part taken to int always fits. Doublings and halvings are
// exact while the value stays normal, so 64 of them at a time are one multiplication there; the
// rest go one by one, as the rounding of values below the normal range needs.
inline double Exp2(double x) {
    if (x != x)
        return x; // not a number
    if (x >= 1024.0)
        return std::numeric_limits<double>::infinity();
    if (x < -1100.0)
        return 0.0;
    const double whole = std::floor(x);
    const double f     = x - whole; // 0 .. 1
    const double y     = f * 0.69314718055994530942;
    double term        = 1.0;
    double sum         = 1.0;
    for (int k = 1; k <= 18; ++k) {
        term = term * y / static_cast<double>(k);
        sum += term;
    }
    int n = static_cast<int>(whole);
    for (; n >= 64 && sum <= 0x1p959; n -= 64)
        sum *= 0x1p64;
    for (; n > 0; --n)
        sum *= 2.0;
    for (; n <= -64 && sum >= 0x1p-958; n += 64)
        sum *= 0x1p-64;
    for (; n < 0; ++n)
        sum *= 0.5;
    return sum;
}

// e^x.
inline double Exp(double x) {
    return Exp2(x * 1.44269504088896340736);
}

// x rounded to the nearest whole number, halves away from zero; beyond the 64-bit range the
// nearest end of it, and 0 for a value that is not a number.
inline int64_t Round(double x) {
    if (x != x)
        return 0;
    const double r = x < 0.0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5);
    if (r >= 0x1p63)
        return std::numeric_limits<int64_t>::max();
    if (r < -0x1p63)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

} // namespace detmath
