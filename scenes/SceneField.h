// SceneField: the spinning hyperboloid wireframe.
#pragma once

#include "runtime/ShowTypes.h"

extern const SceneKind SceneField;
