// SceneWords: words of flat glyphs: still, waving, echoed and scrolling.
#pragma once

#include "runtime/ShowTypes.h"

// Placeholder record: the scene's real fields land with the scene.
struct WordParams {
    int32_t placeholder;
};

extern const SceneKind SceneWords;
