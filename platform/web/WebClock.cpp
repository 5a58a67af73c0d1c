// The system counter in the browser: the page's high-resolution time (performance.now()) in
// microseconds. The stepped clock over it is the shared one of platform/clock/.
#include "platform/PlatformClock.h"
#include "platform/clock/SystemCounter.h"

#include <emscripten/emscripten.h>

namespace {

constexpr int64_t CountsPerSecond = 1000000;

} // namespace

int64_t systemCounterNow() {
    return static_cast<int64_t>(emscripten_get_now() * 1000.0);
}

int64_t PlatformClockFrequency() {
    return CountsPerSecond;
}
