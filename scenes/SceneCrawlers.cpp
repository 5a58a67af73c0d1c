// SceneCrawlers: crawlers leaving trails on a walled grid.
// Placeholder: registered in the show script, draws nothing until the scene lands.
#include "scenes/SceneCrawlers.h"

namespace {
void initCrawlers(void*) {}
void renderCrawlers(const ScriptEntry&, const ShowTime&) {}
} // namespace

const SceneKind SceneCrawlers = {initCrawlers, renderCrawlers};
