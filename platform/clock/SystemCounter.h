// The system's own high-resolution counter, read by the stepped clock when it follows real time.
// Each operating system's clock file defines it, in the units of PlatformClockFrequency().
#pragma once

#include <cstdint>

// The system counter now, in 1 / PlatformClockFrequency() seconds.
int64_t systemCounterNow();
