// The development window's launcher: every start of the show (the first, and each jump to another
// order) runs in a fresh child process, so that the replay up to the start position begins with the
// scenes, the GL context and the player exactly as the show's own start leaves them. The child asks
// for the next start through a pipe and ends; the launcher then starts it, and ends with the status
// of the last child.
#pragma once

#include "music/SongPos.h"

#include <cstdint>
#include <vector>

// What a start begins with.
struct WorkbenchStart {
    SongPos from   = {1, 0}; // the position the show is replayed to
    bool paused    = false;  // stays paused there
    bool loopOrder = false;  // the music held in its order
    int32_t width  = 640;    // of the window, pixels
    int32_t height = 480;
    std::vector<uint8_t> image; // the song, as loaded last (an edited source may not build now)
};

// Runs run(start, requestFd) in a child process, then again with each start the child asks for
// before it ends; returns the exit status of the child that asked for none (128 + the signal that
// ended it, if one did). SIGINT, SIGTERM and SIGHUP are passed on to the child. run must not return.
int WorkbenchLaunch(WorkbenchStart first, void (*run)(const WorkbenchStart& start, int requestFd));
// From the child: asks for the next start (the child ends itself afterwards). False when the
// launcher cannot be told.
bool WorkbenchAskToStart(int requestFd, const WorkbenchStart& next);
