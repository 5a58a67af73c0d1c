// The workbench's sound: the song as the capture tool mixes it, frame by frame (735 sound frames to a
// frame of 1/60 s), mixed ahead from a copy of the show's player and played through the sound device
// by a writer thread a short lead ahead of its cursor, so that the show can draw each frame as its
// sound is heard. A stretch of sound
// begins at a frame with the player as the show has it there; it is cut at the edge of the first
// frame not yet on its way out, so that going on from the show's player at that frame continues the
// sound exactly where it stopped. Without a sound device the same frames are timed by the clock.
//
// A change of what is mixed (channels left out, a song swapped in at a row boundary) is heard from the
// first frame not yet gone to the device: the frames queued after it are mixed again, from the
// player as it stood there, while the device plays on what it has.
//
// Use: SoundOpen once; SoundPlayFrom, then SoundPump often (it mixes what the queue lacks, up to a
// second and a half ahead) while SoundHeardFrame says which frame to show; SoundCut or SoundStop to
// end a stretch; SoundClose at the end. All on the frame thread.
#pragma once

#include "tools/workbench/RowSwap.h"

#include <cstdint>

struct ModulePlayer;
struct PlatformWindow;

// Opens the sound device; false when there is none (the show is then timed by the clock, silently).
bool SoundOpen(PlatformWindow* window);
// Plays from frame on, player standing at its start (copied; the player in use stays in use). The
// sound begins a short lead past the device's cursor, or, when seamless, right where the stretch cut
// last ended (its frame must be that cut's). A swap the show's player has not yet made (swap.frame
// -1: none) the copy makes at the same row boundary.
void SoundPlayFrom(int64_t frame, const ModulePlayer& player, bool seamless, const RowSwap& swap = {});
// The channels left out of the sound, bit c for channel c (PlayerMuteChannels on the sound's own copy
// of the player: the show's player, and so every state the show keeps, never mutes), from the first
// frame not yet gone to the device on, and in every stretch after.
void SoundMuteChannels(uint32_t channels);
// The song of fresh put under the stretch's player at the first row boundary from the first frame not
// yet gone to the device, which it returns (the show's player must swap from there too); -1 while no
// stretch plays.
int64_t SoundSwapSong(const ModulePlayer* fresh);
// Writes the stretch on ahead of the cursor, and silence behind it.
void SoundPump();
// True while a stretch plays.
bool SoundPlaying();
// The frame whose sound is heard now: the stretch's first frame less one until its sound comes.
int64_t SoundHeardFrame();
// Ends the stretch at the first frame whose sound has not yet gone to the device (what is written
// past it is silenced) and returns that frame: the frames before it are heard to their end.
int64_t SoundCut();
// Ends the stretch at once, silencing all that is written ahead.
void SoundStop();
// Ends the writer and gives the device up.
void SoundClose();
