// SceneRings: rings of small shapes turning, with direction flips.
// Placeholder: registered in the show script, draws nothing until the scene lands.
#include "scenes/SceneRings.h"

namespace {
void initRings(void*) {}
void renderRings(const ScriptEntry&, const ShowTime&) {}
} // namespace

const SceneKind SceneRings = {initRings, renderRings};
