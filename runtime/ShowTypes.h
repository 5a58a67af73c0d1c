// The show timeline's shared types: the order the show starts at, the frame record every scene's
// render receives, the two operations of a scene kind, and one row of the show script.
#pragma once

#include <cstdint>

// The order the show starts its song at, row 0; the parts of the order list before it are heard
// only when the song wraps.
inline constexpr int32_t ShowFirstOrder = 1;

// The frame record handed to every render; built afresh each frame, read-only to scenes.
struct ShowTime {
    int32_t order;  // current song order, 0..255
    int32_t row;    // current row, 0..255
    double seconds; // seconds since the show clock started
};

struct ScriptEntry;

// A kind of scene: one static table of two operations.
struct SceneKind {
    void (*init)(void* params);                                     // once per script entry, at start
    void (*render)(const ScriptEntry& entry, const ShowTime& time); // every frame the entry is active
};

// One row of the show script. Both ends of the span are inclusive.
struct ScriptEntry {
    const SceneKind* kind; // none only in the terminator
    int32_t startOrder;    // first active position
    int32_t startRow;
    int32_t endOrder; // last active position
    int32_t endRow;
    void* params; // the kind's params record (shared run-time state), or none
};
