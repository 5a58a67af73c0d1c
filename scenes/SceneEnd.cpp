// SceneEnd: ends the show.
// Placeholder: registered in the show script, draws nothing until the scene lands.
#include "scenes/SceneEnd.h"

namespace {
void initEnd(void*) {}
void renderEnd(const ScriptEntry&, const ShowTime&) {}
} // namespace

const SceneKind SceneEnd = {initEnd, renderEnd};
