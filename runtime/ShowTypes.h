// The show timeline's shared types: a song position, the frame record every scene's render
// receives, the two operations of a scene kind, and one row of the show script.
#pragma once

#include <cstdint>

// A song position, compared order first, then row. Packed as order * 256 + row (the form that
// PlayerPosition returns).
struct SongPos {
    int32_t order; // index into the song's order list
    int32_t row;   // row within that order's pattern
};

// Packs a position into order * 256 + row.
constexpr uint16_t packSongPos(SongPos p) {
    return static_cast<uint16_t>((p.order & 255) * 256 + (p.row & 255));
}
// Splits order * 256 + row.
constexpr SongPos unpackSongPos(uint16_t packed) {
    return SongPos{packed >> 8, packed & 255};
}
// True when a comes before b.
constexpr bool songPosBefore(SongPos a, SongPos b) {
    return a.order < b.order || (a.order == b.order && a.row < b.row);
}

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
