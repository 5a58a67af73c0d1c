// The unit the POSIX clock and thread files count time in.
#pragma once

#include <cstdint>

inline constexpr int64_t NanosecondsPerSecond = 1000000000;
