// The show's clock over the system counter: it follows real time, or, for rendering offline, stands
// still but for explicit steps. Shared by every backend; only the counter is the system's.
#include "platform/PlatformClock.h"
#include "platform/clock/SystemCounter.h"

#include <atomic>

namespace {

std::atomic<bool> clockStepped{false};
std::atomic<int64_t> steppedCount{0}; // counter units

} // namespace

int64_t PlatformClockCount() {
    return clockStepped.load(std::memory_order_acquire) ? steppedCount.load(std::memory_order_acquire)
                                                        : SystemCounterNow();
}

void PlatformClockUseSteps() {
    steppedCount.store(SystemCounterNow(), std::memory_order_release);
    clockStepped.store(true, std::memory_order_release);
}

void PlatformClockUseRealTime() {
    clockStepped.store(false, std::memory_order_release);
}

void PlatformClockStep(int64_t counts) {
    steppedCount.fetch_add(counts, std::memory_order_acq_rel);
}
