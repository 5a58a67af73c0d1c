// The show script: 47 entries and a terminator (an entry with no kind). Table order is both the
// init order and the drawing order.
// Written by qelv-show (tools/show) from data/show/script.txt; edit the source, not this file.
#pragma once

#include "runtime/ShowTypes.h"

inline constexpr int ShowScriptLength = 47;
extern const ScriptEntry ShowScript[ShowScriptLength + 1];

// A readable name of an entry: its scene's kind ("blobs"), or its params record where the kind has
// several ("rings-1", "fade-flash"); "" for the terminator.
const char* ShowEntryName(const ScriptEntry& entry);
