// SceneClear: starts each frame with the dark violet background and a cleared depth buffer, and
// leaves the depth test off for the entries after it. Its init is the shared one that does nothing.
#include "scenes/SceneClear.h"

#include "scenes/SceneInitNothing.h"

#include "platform/gl/GlHeaders.h"

namespace {

void renderClear(const ScriptEntry&, const ShowTime&) {
    glClearColor(0.17f, 0.0f, 0.14f, 0.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
}

} // namespace

const SceneKind SceneClear = {sceneInitNothing, renderClear};
