// A song put under a player that steps the show frame by frame, at the first row boundary from a
// frame on (tools/song/SongSwap.h), so that the show's own player and the sound's copy of it make the
// very same switch: the rows read from there on are the new song's, the notes ringing go on.
#pragma once

#include "runtime/ShowStep.h"

#include <cstdint>

struct ModulePlayer;

struct RowSwap {
    int64_t frame             = -1;      // from this frame's first row boundary on; -1: none due
    const ModulePlayer* fresh = nullptr; // a record the new image was loaded into (its tables are taken)
};

// ShowStepMix of the next frame, in the same stretches, with the song swapped at the first row
// boundary when a swap is due at or before the frame (then none is due any more).
uint32_t MixFrameSwapping(const ShowSteps& steps, int32_t* mix, RowSwap& swap);
