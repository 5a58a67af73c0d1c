// The song held in the programs: its score and its instruments' recipes (data/SongImage.cpp,
// generated from data/song/), and the QXM module image made from them at start-up.
// Call SongImageMake before reading SongImage; the player's load then decodes it in place.
#pragma once

#include "music/SynthSong.h"

#include <cstdint>

extern const SynthSong SongSynth;
extern uint8_t SongImage[];
extern const uint32_t SongImageSize;

// Makes SongImage from SongSynth, the first time it is called (later calls leave the image as it is,
// decoded or not).
void SongImageMake();
