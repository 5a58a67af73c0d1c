// A song image made from what the programs hold of it: its score (the image up to its sample block:
// header, instruments, patterns and the offset tables, as the song compiler wrote them) and its
// instruments' recipes. SynthSongImage synthesises every sample and writes the sample block after
// the score as the image lays it out: each instrument's one sample in instrument order, the 8-bit
// ones first, then the 16-bit ones, delta-coded when the header's flag says so.
#pragma once

#include "music/SynthRecipe.h"

#include <cstdint>

struct SynthSong {
    const uint8_t* score;               // the image's bytes before the sample block
    uint32_t scoreBytes;                // where the sample block begins
    uint32_t imageBytes;                // the whole image, sample block included
    double tuningHz;                    // what written C-4 sounds at an instrument's octave 0
    const SynthInstrument* instruments; // instrument n at index n - 1, one sample each
    uint32_t instrumentCount;
};

// Writes the whole image (song.imageBytes) into image. False when a recipe gives no sample, the
// sample block would not end where the image does, or the work room cannot be had; image then
// holds no usable song.
bool SynthSongImage(const SynthSong& song, uint8_t* image);
