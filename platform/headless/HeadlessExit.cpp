// PlatformExit without a window: runs the registered last step, flushes the C streams and ends the
// process at once (no static destructors: other threads may still be running).
#include "platform/headless/HeadlessExit.h"
#include "platform/PlatformExit.h"

#include <cstdio>
#include <cstdlib>

namespace {
void (*exitHook)(int32_t status) = nullptr;
} // namespace

void headlessSetExitHook(void (*hook)(int32_t status)) {
    exitHook = hook;
}

void PlatformExit(int32_t status) {
    if (exitHook != nullptr) {
        void (*hook)(int32_t) = exitHook;
        exitHook              = nullptr; // a hook that ends the show itself does not run twice
        hook(status);
    }
    std::fflush(nullptr);
    std::_Exit(status);
}
