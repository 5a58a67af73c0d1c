// SceneClear: starts each frame with the dark violet background.
// Placeholder: registered in the show script, draws nothing until the scene lands.
#include "scenes/SceneClear.h"

namespace {
void initClear(void*) {}
void renderClear(const ScriptEntry&, const ShowTime&) {}
} // namespace

const SceneKind SceneClear = {initClear, renderClear};
