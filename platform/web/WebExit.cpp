// PlatformExit in the browser: the page shows that the show ended and lets its sound go, and the
// program stops where it stands (nothing of it runs again; the page stays).
#include "platform/PlatformExit.h"
#include "platform/web/WebShell.h"

#include <emscripten/emscripten.h>

#include <cstdio>

namespace {

void (*exitHook)(int32_t status) = nullptr;

EM_JS(void, webShowEnded, (int status), { qelvPage.ended(status); });

// A wait that never ends: the page's context unwinds here and is never resumed.
EM_ASYNC_JS(void, webStopHere, (), { await new Promise(function(){}); });

} // namespace

void webSetExitHook(void (*hook)(int32_t status)) {
    exitHook = hook;
}

void PlatformExit(int32_t status) {
    if (exitHook != nullptr) {
        void (*hook)(int32_t) = exitHook;
        exitHook              = nullptr;
        hook(status);
    }
    std::fflush(nullptr);
    webShowEnded(status);
    for (;;) {
        webStopHere();
    }
}
