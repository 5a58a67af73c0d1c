// SceneWords: words of flat glyphs: still, waving, echoed and scrolling.
// Placeholder: registered in the show script, draws nothing until the scene lands.
#include "scenes/SceneWords.h"

namespace {
void initWords(void*) {}
void renderWords(const ScriptEntry&, const ShowTime&) {}
} // namespace

const SceneKind SceneWords = {initWords, renderWords};
