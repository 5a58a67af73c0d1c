// The development window: the show from any song position (replayed there offscreen, then in real
// time with sound), paused, stepped a frame at a time, moved an order back or on, the music held in
// one order, and the song read again after an edit, with the title bar telling where it stands.
#pragma once

#include "music/SongPos.h"
#include "tools/workbench/WorkbenchSong.h"

#include <cstdint>
#include <string>
#include <vector>

struct WorkbenchOptions {
    SongPos from = {1, 0}; // --from: where the show starts
    WorkbenchSong song;    // --song: the built-in song, an image or a source folder
    bool watch  = false;   // --watch: read the song again whenever one of its files changes
    bool paused = false;   // --paused: stand still at the start position
};

// Checks the start position against the song (its order list and rows, and where the show ends);
// false with a message.
bool CheckWorkbenchStart(const std::vector<uint8_t>& image, SongPos from, std::string& error);
// Runs the window on the song as read (and checked) until it is closed; the exit status.
int WorkbenchMain(const WorkbenchOptions& options, std::vector<uint8_t> image);
