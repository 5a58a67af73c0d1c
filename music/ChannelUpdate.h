// The end of every tick for one channel: the volume chain, fade-out, envelopes, auto-vibrato and the
// pitch step, turning the channel's tick values into what the mixer reads.
#pragma once

struct ModulePlayer;
struct Channel;

void UpdateChannel(ModulePlayer& player, Channel& channel);
