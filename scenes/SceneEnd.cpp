// SceneEnd: ends the process with status 0 in the frame it becomes active; that frame is never
// shown and the destroy sequence does not run.
#include "scenes/SceneEnd.h"

#include "platform/PlatformExit.h"

namespace {

void initEnd(void*) {}

[[noreturn]] void renderEnd(const ScriptEntry&, const ShowTime&) {
    PlatformExit(0);
}

} // namespace

const SceneKind SceneEnd = {initEnd, renderEnd};
