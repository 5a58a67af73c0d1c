// SceneEnd: ends the show.
#pragma once

#include "runtime/ShowTypes.h"

extern const SceneKind SceneEnd;
