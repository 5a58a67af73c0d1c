// A song swapped under a playing player at a row boundary, so that an edited song is heard from the
// next row on without a gap and an unchanged one without any change: the player keeps its position,
// its channels (their notes ring on in the image they began in) and its speed and tempo; the rows it
// reads from the boundary on are the new song's.
//
// Use: mix up to the boundary through FramesBeforeRowBoundary, then SwapSongAtRowBoundary with a
// record the new image was loaded into. Both images must stay alive while a channel plays from the old
// one (SongImageInUse).
#pragma once

#include "music/ModulePlayer.h"

#include <cstdint>
#include <vector>

// Frames, at most `most`, that PlayerMix can mix from here before it comes to the tick that reads
// the next row; 0 when the player stands right before it.
int32_t FramesBeforeRowBoundary(const ModulePlayer& player, int32_t most);

// Puts the song of `fresh` (a record the new image was loaded into) under `live`, which must stand
// right before the tick that reads its next row: that row is read from the new song, the same order's
// next row, or the order after it when the new pattern is shorter. Channels past the new song's
// channel count fall silent; an instrument number it lacks is forgotten.
void SwapSongAtRowBoundary(ModulePlayer& live, const ModulePlayer& fresh);

// Whether the player still reads from, or a channel still plays from, the image.
bool SongImageInUse(const ModulePlayer& player, const std::vector<uint8_t>& image);
