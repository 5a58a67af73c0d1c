// The tick schedule: when the next tick falls due, counted in 1/256 frame down from one tick's
// length, and PlayerMix, which runs each tick as it falls due and mixes the frames between.
#pragma once

#include <cstdint>

struct ModulePlayer;

// Tick length in 1/256 frame at a tempo: floor(1411200000 / (tempo * 50)), 2.5 * 44100 / tempo frames.
uint32_t TickLength(uint32_t tempo);
// Runs the tick when it is due (less than a frame away) and starts the count to the next one;
// true when it ran.
bool TickIfDue(ModulePlayer& player);
