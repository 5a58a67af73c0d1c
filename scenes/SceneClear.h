// SceneClear: starts each frame with the dark violet background.
#pragma once

#include "runtime/ShowTypes.h"

extern const SceneKind SceneClear;
