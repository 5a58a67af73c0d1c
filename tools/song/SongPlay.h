// The terminal player: a song image played through the sound device (SDL audio) by the show's own
// player and saturation, from a row to a row or round and round, with one status line updated in
// place: the position, the time played and the whole, and a level meter per channel.
#pragma once

#include "music/SongPos.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct PlayRequest {
    SongPos from = {1, 0}; // playback starts as this row is read
    bool toGiven = false;  // ends when the song leaves this row; else at the end of the order list
    SongPos to   = {0, 0};
    bool loop    = false; // from the start again at the end, until stopped
};

// The end of the order list: the last row of its last order's pattern.
SongPos SongListEnd(const std::vector<uint8_t>& image);

// Plays the image until its end (or, looping, until SIGINT or SIGTERM), writing the status line to
// status; SIGINT or SIGTERM stop it cleanly. 0 when it played, 1 with a message in error when there
// is no sound device or the song never plays the stretch asked for.
int PlaySong(const std::vector<uint8_t>& image, const PlayRequest& request, FILE* status, std::string& error);

// The status line: "9:38  1:12.4 / 1:59.8  |####|##..|    |" (a meter of four cells per channel,
// '#' for its mix volume, '.' for the rest while it sounds, blank while it is silent).
std::string PlayStatusLine(SongPos at, int64_t playedFrames, int64_t totalFrames,
                           const std::vector<uint8_t>& meters);
