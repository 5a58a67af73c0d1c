// A song position (order, row) and its three operations: the 16-bit packing in which it crosses
// between the audio thread and the frame thread, its unpacking, and the order-then-row comparison.
#pragma once

#include <cstdint>

struct SongPos {
    int32_t order; // index into the song's order list, 0..255 when packed
    int32_t row;   // row within that order's pattern, 0..255 when packed
};

// order * 256 + row, each taken mod 256: order in the high byte, row in the low byte.
constexpr uint16_t SongPosPack(SongPos p) {
    return static_cast<uint16_t>((p.order & 255) * 256 + (p.row & 255));
}
constexpr SongPos SongPosUnpack(uint16_t packed) {
    return SongPos{packed >> 8, packed & 255};
}
// True when a comes before b: an earlier order, or the same order and an earlier row.
constexpr bool SongPosBefore(SongPos a, SongPos b) {
    return a.order < b.order || (a.order == b.order && a.row < b.row);
}
