// Elementary functions for the synthesiser built from + - * / and floor only, so that the sample
// values come out bit for bit the same in every build (optimised or not, any libm).
#pragma once

#include <cmath>
#include <cstdint>

namespace detmath {

constexpr double kPi = 3.14159265358979323846;

// sin(x) by reduction to [-pi/2, pi/2] and a Taylor series to x^21 (error below 1e-15).
inline double Sin(double x) {
    double turns = std::floor(x / (2.0 * kPi) + 0.5);
    double r     = x - turns * (2.0 * kPi); // -pi .. pi
    if (r > kPi / 2.0)
        r = kPi - r;
    else if (r < -kPi / 2.0)
        r = -kPi - r;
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
    return Sin(x + kPi / 2.0);
}

// 2^x: whole powers by repeated doubling, the fraction by a Taylor series of e^(f ln 2).
inline double Exp2(double x) {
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
    for (; n > 0; --n)
        sum *= 2.0;
    for (; n < 0; ++n)
        sum *= 0.5;
    return sum;
}

// e^x.
inline double Exp(double x) {
    return Exp2(x * 1.44269504088896340736);
}

// x rounded to the nearest whole number, halves away from zero.
inline int64_t Round(double x) {
    return static_cast<int64_t>(x < 0.0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5));
}

} // namespace detmath
