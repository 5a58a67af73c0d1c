// Division rounded toward minus infinity, for the player's signed wave and pan products (C++
// division truncates toward zero, which would move negative swings less than positive ones).
#pragma once

#include <cstdint>

// floor(a / b) for a signed a and a positive b.
inline int32_t FloorDiv(int32_t a, int32_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
