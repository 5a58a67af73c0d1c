// SceneMesh: a translucent flat-coloured mesh drifting with the show clock.
#pragma once

#include "runtime/ShowTypes.h"

// Placeholder record: the scene's real fields land with the scene.
struct MeshParams {
    int32_t placeholder;
};

extern const SceneKind SceneMesh;
