// Counter and sleep on Windows: the performance counter and its frequency, and Sleep.
#include "platform/PlatformClock.h"
#include "platform/clock/SystemCounter.h"

#include <windows.h>

int64_t systemCounterNow() {
    LARGE_INTEGER now = {};
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

int64_t PlatformClockFrequency() {
    LARGE_INTEGER frequency = {};
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

void PlatformSleep(uint32_t milliseconds) {
    Sleep(milliseconds);
}
