// The music player's outward operations. There is one player per process: PlayerLoad records the
// ModulePlayer it fills, and every other operation works on that record.
#pragma once

#include "music/SongPos.h"

#include <cstdint>

struct ModulePlayer;

// Loads a QXM song image of imageSize bytes into a zero-filled player record. The image is decoded
// in place and must stay alive and writable while the player runs. An image that is not a song, or
// fails the loader's checks, leaves no song loaded (PlayerStart then keeps the player stopped).
void PlayerLoad(uint8_t* image, uint32_t imageSize, ModulePlayer* record);
// Why the last PlayerLoad found no song, or null when it loaded one.
const char* PlayerLoadError();

// Starts playback at an order (row 0). Ignored while playing.
void PlayerStart(int32_t order);
// Stops playback; PlayerMix then writes silence. Position and channels are kept.
void PlayerStop();
// The current song position as one consistent pair, packed by SongPosPack.
uint16_t PlayerPosition();
// The master volume, 0..64 (64 after a load), which scales every channel from the next tick on.
void PlayerSetVolume(uint8_t volume);
// Mixes frames stereo frames of 32-bit values (left, right) into out; runs the ticks that fall due.
void PlayerMix(int32_t frames, int32_t* out);
// PlayerMix of frames frames into a buffer of its own, thrown away: the song moves on unheard.
// Frame thread only; nothing else may mix meanwhile.
void PlayerMixSilently(uint32_t frames);

// Starts playback at a row: at row 0 of its order as from a fresh load, then mixed silently, on the
// calling thread, up to the moment the row is read (none of its frames mixed yet). False when the
// song leaves the order first; the player then stands at the first row after it. Stops the song
// first; nothing else may mix meanwhile.
bool PlayerStartAt(int32_t order, int32_t row);
// The channels the mixer leaves out, bit c for channel c (0 for none, after PlayerLoad): each is
// mixed at volume 0 from the next mix on, everything else of it going on as if heard, so that taking
// it back sounds as if it had never been left out. For the tools; the show never mutes.
void PlayerMuteChannels(uint32_t channels);
// Makes record, a copy of a player record PlayerLoad filled (of the same image, still alive), the one
// every operation works on: a tool may keep and step several copies of one song, one at a time.
void PlayerUse(ModulePlayer* record);
// While set, the song returns to row 0 of the order it plays wherever it would leave that order (at
// the pattern's end or a break). Off after PlayerLoad.
void PlayerLoopOrder(bool loop);
