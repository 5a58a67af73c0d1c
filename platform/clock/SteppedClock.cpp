// The show's clock over the system counter: it follows real time, or, for rendering offline or while
// the show is paused, stands still but for explicit steps, and can run on from where it stood.
// Shared by every backend; only the counter is the system's.
#include "platform/PlatformClock.h"
#include "platform/clock/SystemCounter.h"

#include <atomic>

namespace {

std::atomic<bool> clockStepped{false};
std::atomic<int64_t> steppedCount{0}; // counter units
std::atomic<int64_t> realOffset{0};   // added to the system counter when following real time

} // namespace

int64_t PlatformClockCount() {
    return clockStepped.load(std::memory_order_acquire)
               ? steppedCount.load(std::memory_order_acquire)
               : systemCounterNow() + realOffset.load(std::memory_order_acquire);
}

void PlatformClockUseSteps() {
    steppedCount.store(systemCounterNow(), std::memory_order_release);
    clockStepped.store(true, std::memory_order_release);
}

void PlatformClockUseRealTime() {
    realOffset.store(0, std::memory_order_release);
    clockStepped.store(false, std::memory_order_release);
}

void PlatformClockHold() {
    if (!clockStepped.load(std::memory_order_acquire)) {
        steppedCount.store(PlatformClockCount(), std::memory_order_release);
        clockStepped.store(true, std::memory_order_release);
    }
}

void PlatformClockRunOn() {
    if (clockStepped.load(std::memory_order_acquire)) {
        realOffset.store(steppedCount.load(std::memory_order_acquire) - systemCounterNow(),
                         std::memory_order_release);
        clockStepped.store(false, std::memory_order_release);
    }
}

void PlatformClockStep(int64_t counts) {
    steppedCount.fetch_add(counts, std::memory_order_acq_rel);
}
