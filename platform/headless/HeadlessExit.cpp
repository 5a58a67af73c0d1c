// PlatformExit without a window: runs the program's exit step, flushes the C streams and ends the
// process at once (no static destructors: other threads may still be running).
#include "platform/PlatformExit.h"
#include "platform/exit/ExitStep.h"

#include <cstdlib>

void PlatformExit(int32_t status) {
    exitStepRun(status);
    std::_Exit(status);
}
