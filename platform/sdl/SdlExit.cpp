// PlatformExit for the show on SDL: flushes the C streams (SDL's disk sound driver writes through
// them) and ends the process at once; the sound device thread may still be running.
#include "platform/PlatformExit.h"

#include <cstdio>
#include <cstdlib>

void PlatformExit(int32_t status) {
    std::fflush(nullptr);
    std::_Exit(status);
}
