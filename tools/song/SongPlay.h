// The terminal player: a song image played through the sound device (SDL audio) by the show's own
// player and saturation, from a row to a row or round and round. With a terminal to read keys from
// it is the composer's: Space pauses, Left/Right go an order back or on, Up/Down 8 rows, L holds
// the order, R reads the song again and plays it from the next row without a gap, 1 to 8 mute a
// channel, Shift with the digit (or S, then the digit) solos it, 0 brings every channel back. The
// status (the position, the time played of the whole, the current row of every channel in
// tracker notation and a level meter per channel) is drawn in place; the terminal is put back as
// it was however the player ends.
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
    // What R reads again: a song source folder (compiled here) or an image file; empty for the
    // built-in song, which R cannot read again.
    std::string reload;
    int keys = -1; // a terminal to read keys from, or -1 for none
};

// The end of the order list: the last row of its last order's pattern.
SongPos SongListEnd(const std::vector<uint8_t>& image);

// Plays the image until its end (or, looping, until stopped), writing the status to status; Q,
// Escape, Ctrl-C, SIGINT or SIGTERM stop it cleanly. 0 when it played, 1 with a message in error
// when there is no sound device or the song never plays the stretch asked for.
int PlaySong(const std::vector<uint8_t>& image, const PlayRequest& request, FILE* status, std::string& error);

// The status line: "9:38  1:12.4 / 1:59.8  |####|##..|mute|    |" (a meter of four cells per
// channel, '#' for its mix volume, '.' for the rest while it sounds, blank while it is silent,
// "mute" while it is left out).
std::string PlayStatusLine(SongPos at, int64_t playedFrames, int64_t totalFrames,
                           const std::vector<uint8_t>& meters, uint32_t muted = 0);
