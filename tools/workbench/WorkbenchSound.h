// The workbench's sound: the song as the capture tool mixes it, frame by frame (735 sound frames to a
// frame of 1/60 s), mixed ahead from a copy of the show's player and played through the sound device
// by a writer thread a short lead ahead of its cursor, so that the show can draw each frame as its
// sound is heard. A stretch of sound
// begins at a frame with the player as the show has it there; it is cut at the edge of the first
// frame not yet on its way out, so that going on from the show's player at that frame continues the
// sound exactly where it stopped. Without a sound device the same frames are timed by the clock.
//
// Use: SoundOpen once; SoundPlayFrom, then SoundPump often (it mixes what the queue lacks, up to a
// second and a half ahead) while SoundHeardFrame says which frame to show; SoundCut or SoundStop to
// end a stretch; SoundClose at the end. All on the frame thread.
#pragma once

#include <cstdint>

struct ModulePlayer;
struct PlatformWindow;

// Opens the sound device; false when there is none (the show is then timed by the clock, silently).
bool SoundOpen(PlatformWindow* window);
// Plays from frame on, player standing at its start (copied; the player in use stays in use). The
// sound begins a short lead past the device's cursor, or, when seamless, right where the stretch cut
// last ended (its frame must be that cut's).
void SoundPlayFrom(int64_t frame, const ModulePlayer& player, bool seamless);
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
