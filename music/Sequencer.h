// The sequencer: one tick of the song (rows, orders, note triggers and the command handlers, then
// every channel's update), and the note trigger that applies one pattern entry to a channel.
#pragma once

struct ModulePlayer;
struct Channel;

// One tick of the song: on a row's first tick the row is read and its notes triggered, then the
// tick handlers run and every channel is brought up to date. Publishes the position once the row
// it reads and its order are both final.
void PlayerTick(ModulePlayer& player);
// Applies the player's entry fields (entryNote .. entryParam, delayedTrigger) to one channel.
void TriggerNote(ModulePlayer& player, Channel& channel);
