// SceneDots: the dot flower under its veil.
// Placeholder: registered in the show script, draws nothing until the scene lands.
#include "scenes/SceneDots.h"

namespace {
void initDots(void*) {}
void renderDots(const ScriptEntry&, const ShowTime&) {}
} // namespace

const SceneKind SceneDots = {initDots, renderDots};
