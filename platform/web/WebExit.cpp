// PlatformExit in the browser: after the program's exit step, the page shows that the show ended
// and lets its sound go, and the program stops where it stands (nothing of it runs again; the page
// stays).
#include "platform/PlatformExit.h"
#include "platform/exit/ExitStep.h"

#include <emscripten/emscripten.h>

namespace {

EM_JS(void, webShowEnded, (int status), { qelvPage.ended(status); });

// A wait that never ends: the page's context unwinds here and is never resumed.
EM_ASYNC_JS(void, webStopHere, (), { await new Promise(function(){}); });

} // namespace

void PlatformExit(int32_t status) {
    exitStepRun(status);
    webShowEnded(status);
    for (;;) {
        webStopHere();
    }
}
