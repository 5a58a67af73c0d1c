// SceneFade: a full-screen colour fade over everything drawn before it.
// Placeholder: registered in the show script, draws nothing until the scene lands.
#include "scenes/SceneFade.h"

namespace {
void initFade(void*) {}
void renderFade(const ScriptEntry&, const ShowTime&) {}
} // namespace

const SceneKind SceneFade = {initFade, renderFade};
