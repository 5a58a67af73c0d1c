// The show stepped a frame at a time on the stepped clock, as the capture tool renders it: frame k is
// drawn at the song position the mix has reached after the sound of frames 0 to k - 1, with the show
// clock at k / fps seconds; then its own sound, 44100 / fps sound frames (the remainder carried), is
// mixed in stretches of AudioMixChunkFrames. The one stepping loop of the capture tool, the
// workbench, the web page's stepped show, the tests and the benchmarks.
//
// Use: PlatformClockUseSteps before the window is made; once ShowInit has run (the stepped clock
// standing where it started the show clock), ShowStepBegin; then for every frame ShowStepDraw (a
// frame need not be drawn), ShowStepMix and ShowStepNext, in that order.
#pragma once

#include "music/SongPos.h"

#include <cstdint>

inline constexpr int32_t ShowStepDefaultFps = 60; // the capture tool's and the workbench's

struct ShowSteps {
    int32_t fps        = ShowStepDefaultFps; // frames a second, 1..1000
    int64_t frame      = 0;                  // the frame drawn next; 0 is the show's first
    int64_t clockStart = 0;                  // stepped clock count at frame 0
};

// Frame 0 stands at the stepped clock's count now.
void ShowStepBegin(ShowSteps& steps, int32_t fps);
// The song position the next frame is drawn at: where the player stands.
SongPos ShowStepPosition();
// Draws the next frame at the song position: every entry of the show script active there, at the
// frame's seconds. Returns how many were drawn (0: nothing of the show is active there).
int32_t ShowStepDraw(const ShowSteps& steps, SongPos at);
// Sound frames of a frame: 44100 (frame + 1) / fps - 44100 frame / fps.
uint32_t ShowStepSoundFrames(const ShowSteps& steps, int64_t frame);
// Mixes the next frame's sound into mix (2 values, left and right, a sound frame; null: mixed and
// thrown away) in stretches of AudioMixChunkFrames, so that every row the song plays is seen between
// two of them. When heard is given it is set once the player stood at position watch after a
// stretch. Returns the sound frames mixed.
uint32_t ShowStepMix(const ShowSteps& steps, int32_t* mix, uint16_t watch = 0, bool* heard = nullptr);
// On to the next frame: the stepped clock moved on by the frame's time (its remainder carried).
void ShowStepNext(ShowSteps& steps);
// Makes frame the next one to draw, the stepped clock at its time (for a show whose state was put
// back to that frame's).
void ShowStepTo(ShowSteps& steps, int64_t frame);
