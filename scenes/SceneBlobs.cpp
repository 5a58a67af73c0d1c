// SceneBlobs: the metaball isosurface with glowing sprites over fading trails.
// Placeholder: registered in the show script, draws nothing until the scene lands.
#include "scenes/SceneBlobs.h"

namespace {
void initBlobs(void*) {}
void renderBlobs(const ScriptEntry&, const ShowTime&) {}
} // namespace

const SceneKind SceneBlobs = {initBlobs, renderBlobs};
