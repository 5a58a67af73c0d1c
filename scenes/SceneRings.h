// SceneRings: rings of small shapes turning, with direction flips.
#pragma once

#include "runtime/ShowTypes.h"

// Placeholder record: the scene's real fields land with the scene.
struct RingParams {
    int32_t placeholder;
};

extern const SceneKind SceneRings;
