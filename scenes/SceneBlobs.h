// SceneBlobs: the metaball isosurface with glowing sprites over fading trails.
#pragma once

#include "runtime/ShowTypes.h"

extern const SceneKind SceneBlobs;
