// SceneEnd: ends the process with status 0 in the frame it becomes active; that frame is never
// shown and the destroy sequence does not run. Its init is the shared one that does nothing.
#include "scenes/SceneEnd.h"

#include "platform/PlatformExit.h"
#include "scenes/SceneInitNothing.h"

namespace {

[[noreturn]] void renderEnd(const ScriptEntry&, const ShowTime&) {
    PlatformExit(0);
}

} // namespace

const SceneKind SceneEnd = {sceneInitNothing, renderEnd};
