// Counter and sleep on POSIX: the monotonic clock in nanoseconds and nanosleep. Shared by every
// Linux backend.
#include "platform/PlatformClock.h"
#include "platform/clock/SystemCounter.h"
#include "platform/posix/PosixTime.h"

#include <time.h>

#include <cerrno>

int64_t systemCounterNow() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * NanosecondsPerSecond + now.tv_nsec;
}

int64_t PlatformClockFrequency() {
    return NanosecondsPerSecond;
}

void PlatformSleep(uint32_t milliseconds) {
    timespec wait = {static_cast<time_t>(milliseconds / 1000),
                     static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}
