// The mixer: adds every active channel into the output, in runs that end at the next loop bound,
// with linear interpolation and linear panning. The ticks between the mixes: music/TickSchedule.h.
#pragma once

#include <cstdint>

struct ModulePlayer;

// Clears n stereo frames at out and adds every active channel into them, advancing the channels.
void MixChannels(ModulePlayer& player, int32_t n, int32_t* out);
