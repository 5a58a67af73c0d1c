// The show script: 47 entries and a terminator (an entry with no kind). Table order is both the
// init order and the drawing order.
#pragma once

#include "runtime/ShowTypes.h"

inline constexpr int ShowScriptLength = 47;
extern const ScriptEntry ShowScript[ShowScriptLength + 1];
