// Locking a byte range of a sound ring in the program's memory, for the backends whose sound device
// plays such a ring from its play cursor (SDL, the web page): the range as one region, or two when it
// wraps past the ring's end.
#pragma once

#include "platform/PlatformSound.h"

#include <cstdint>

// Fills lock with the regions of bytes from offset in a ring of ringBytes (the whole ring when bytes
// is 0 and entire is set); false, with lock empty, when the range does not lie in the ring.
inline bool ringLock(uint8_t* ring, uint32_t ringBytes, uint32_t offset, uint32_t bytes, bool entire,
                     PlatformSoundLock* lock) {
    *lock = {};
    if (entire && bytes == 0) {
        offset = 0;
        bytes  = ringBytes;
    }
    if (offset >= ringBytes || bytes > ringBytes || bytes == 0) {
        return false;
    }
    const uint32_t first = bytes < ringBytes - offset ? bytes : ringBytes - offset;
    lock->region1        = ring + offset;
    lock->region1Bytes   = first;
    if (first < bytes) {
        lock->region2      = ring;
        lock->region2Bytes = bytes - first;
    }
    return true;
}
