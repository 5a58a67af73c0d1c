// The development window: the show as the capture tool renders it, frame by frame in real time with
// its sound, arriving anywhere in a moment (tools/workbench/ShowArrival.h), paused, stepped a frame
// on or back, moved by orders, script entries, rows or a typed position, the music held in one
// order, the song read again after an edit, with its messages, help and timeline drawn over the
// picture.
#pragma once

#include "music/SongPos.h"
#include "tools/workbench/ShowArrival.h"
#include "tools/workbench/WorkbenchSong.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int64_t WorkbenchDefaultKeptMegabytes = ArrivalDefaultKeptBytes >> 20; // of kept pictures

struct WorkbenchOptions {
    std::string program = "qelv-windowed"; // the name its messages begin with
    SongPos from        = {1, 0};          // --from: where the show starts
    WorkbenchSong song;                    // --song: the built-in song, an image or a source folder
    bool watch            = false;         // --watch: read the song again whenever one of its files changes
    bool paused           = false;         // --paused: stand still at the start position
    int64_t keptMegabytes = WorkbenchDefaultKeptMegabytes; // --keep MB: the kept pictures' memory
};

// The keys, as --help and the help in the window list them, one a line.
extern const char* const WorkbenchKeys[];

// Checks the start position against the song (its order list and rows, and where the show ends);
// false with a message.
bool CheckWorkbenchStart(const std::vector<uint8_t>& image, SongPos from, std::string& error);
// Runs the window on the song as read (and checked) until it is closed; the exit status.
int WorkbenchMain(const WorkbenchOptions& options, std::vector<uint8_t> image);
