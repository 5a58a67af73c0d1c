// SceneDots: the dot flower under its veil.
#pragma once

#include "runtime/ShowTypes.h"

extern const SceneKind SceneDots;
