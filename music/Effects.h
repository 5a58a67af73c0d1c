// The command table: a row handler and a tick handler for every effect number 0..51 and every
// volume-column command 0..15. Row handlers run when the row is read, tick handlers on every tick
// of the row (the first included); each acts on one channel and the player's entry fields.
#pragma once

#include <cstdint>

struct ModulePlayer;
struct Channel;

using CommandHandler = void (*)(ModulePlayer& player, Channel& channel);

struct CommandPair {
    CommandHandler row;
    CommandHandler tick;
};

extern const CommandPair EffectCommands[52];
extern const CommandPair VolumeCommands[16];

// The volume v (0..64) after a multi-retrigger with volume change code 0..15, limited to 0..64.
int32_t RetrigVolume(int32_t v, uint8_t code);
