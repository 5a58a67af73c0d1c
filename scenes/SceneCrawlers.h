// SceneCrawlers: crawlers leaving trails on a walled grid.
#pragma once

#include "runtime/ShowTypes.h"

// Placeholder record: the scene's real fields land with the scene.
struct CrawlerParams {
    int32_t placeholder;
};

extern const SceneKind SceneCrawlers;
