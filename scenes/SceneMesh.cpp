// SceneMesh: a translucent flat-coloured mesh drifting with the show clock.
// Placeholder: registered in the show script, draws nothing until the scene lands.
#include "scenes/SceneMesh.h"

namespace {
void initMesh(void*) {}
void renderMesh(const ScriptEntry&, const ShowTime&) {}
} // namespace

const SceneKind SceneMesh = {initMesh, renderMesh};
