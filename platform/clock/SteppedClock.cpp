// The show's clock over the system counter: it follows real time, or, for rendering offline or while
// the show is paused, stands still but for explicit steps, and can run on from where it stood.
// Shared by every backend; only the counter is the system's.
#include "platform/PlatformClock.h"
#include "platform/clock/SystemCounter.h"

#include <atomic>

namespace {

struct SteppedClock {
    std::atomic<bool> stepped;         // stands still but for steps
    std::atomic<int64_t> steppedCount; // counter units
    std::atomic<int64_t> realOffset;   // added to the system counter when following real time
};

SteppedClock showClock = {};

} // namespace

int64_t PlatformClockCount() {
    return showClock.stepped.load(std::memory_order_acquire)
               ? showClock.steppedCount.load(std::memory_order_acquire)
               : systemCounterNow() + showClock.realOffset.load(std::memory_order_acquire);
}

void PlatformClockUseSteps() {
    showClock.steppedCount.store(systemCounterNow(), std::memory_order_release);
    showClock.stepped.store(true, std::memory_order_release);
}

void PlatformClockUseRealTime() {
    showClock.realOffset.store(0, std::memory_order_release);
    showClock.stepped.store(false, std::memory_order_release);
}

void PlatformClockHold() {
    if (!showClock.stepped.load(std::memory_order_acquire)) {
        showClock.steppedCount.store(PlatformClockCount(), std::memory_order_release);
        showClock.stepped.store(true, std::memory_order_release);
    }
}

void PlatformClockRunOn() {
    if (showClock.stepped.load(std::memory_order_acquire)) {
        showClock.realOffset.store(showClock.steppedCount.load(std::memory_order_acquire) -
                                       systemCounterNow(),
                                   std::memory_order_release);
        showClock.stepped.store(false, std::memory_order_release);
    }
}

void PlatformClockStep(int64_t counts) {
    showClock.steppedCount.fetch_add(counts, std::memory_order_acq_rel);
}
