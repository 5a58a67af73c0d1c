// The mixer: runs the ticks that fall due and adds every active channel into the output between
// them, in runs that end at the next loop bound, with linear interpolation and linear panning.
#pragma once

#include <cstdint>

struct ModulePlayer;

// Tick length in 1/256 frame at a tempo: floor(1411200000 / (tempo * 50)), 2.5 * 44100 / tempo frames.
uint32_t TickLength(uint32_t tempo);
// Clears n stereo frames at out and adds every active channel into them, advancing the channels.
void MixChannels(ModulePlayer& player, int32_t n, int32_t* out);
