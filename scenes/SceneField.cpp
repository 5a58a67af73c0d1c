// SceneField: the spinning hyperboloid wireframe.
// Placeholder: registered in the show script, draws nothing until the scene lands.
#include "scenes/SceneField.h"

namespace {
void initField(void*) {}
void renderField(const ScriptEntry&, const ShowTime&) {}
} // namespace

const SceneKind SceneField = {initField, renderField};
