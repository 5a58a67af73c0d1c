// The exit step that the headless and web backends' PlatformExit run first.
#include "platform/exit/ExitStep.h"

#include <cstdio>

namespace {

struct ExitStep {
    void (*step)(int32_t status); // or null
};

ExitStep exitStep = {};

} // namespace

void exitStepSet(void (*step)(int32_t status)) {
    exitStep.step = step;
}

void exitStepRun(int32_t status) {
    if (exitStep.step != nullptr) {
        void (*step)(int32_t) = exitStep.step;
        exitStep.step         = nullptr;
        step(status);
    }
    std::fflush(nullptr);
}
