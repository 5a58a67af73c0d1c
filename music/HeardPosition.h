// Which song position each stretch of the looping sound buffer holds, and the lookup of the one now
// leaving the device. The audio thread records the positions as it mixes; the frame thread looks
// them up. Bytes are counted along the buffer's whole history (turns * AudioBufferBytes + offset).
#pragma once

#include "music/AudioOutput.h"

#include <atomic>
#include <cstdint>

inline constexpr uint16_t NoSongHeard = 0xFFFF; // a stretch written while the player was not playing
// Two turns of the buffer, a record per AudioCursorGranularity bytes. The bytes heard are a turn
// (and the device's latency) behind the newest written, so their record is never overwritten yet.
inline constexpr uint32_t HeardRecordCount = 2 * AudioBufferBytes / AudioCursorGranularity;

// No member has a default other than zero, so that a ring inside a static record stays out of the
// program's file: its owner sets first and last to NoSongHeard before the first use.
struct HeardRing {
    std::atomic<uint16_t> records[HeardRecordCount]; // position of each 32 bytes, by ring index
    std::atomic<int64_t> published;                  // ring index up to which the records are written
    std::atomic<uint16_t> first;                     // position of the song's first mixed stretch
    std::atomic<int64_t> fresh; // ring index of the first byte written since the device came back
    std::atomic<uint16_t> last; // the position the last lookup found (kept over device restarts)
};

// Records position for the ring indices from .. end - 1 (whole records of 32 bytes).
void HeardRecord(HeardRing& ring, int64_t from, int64_t end, uint16_t position);
// The position of the byte now leaving the device, given the ring index written (the published
// one, read before the cursor), the device's play cursor and its latency in bytes: the record of
// the byte at the cursor, a turn behind what was written, less the latency; not before the fresh
// index; the song's first position while nothing recorded has come. NoSongHeard when there is
// none (the device still plays what it held from before it came back): the player's own position
// then stands.
uint16_t HeardAt(const HeardRing& ring, int64_t written, uint32_t cursor, uint32_t latencyBytes);
