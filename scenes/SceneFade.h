// SceneFade: a full-screen colour fade over everything drawn before it.
#pragma once

#include "runtime/ShowTypes.h"

// Placeholder record: the scene's real fields land with the scene.
struct FadeParams {
    int32_t placeholder;
};

extern const SceneKind SceneFade;
