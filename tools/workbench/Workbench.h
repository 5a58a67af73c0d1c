// The development window: the show as the capture tool renders it, frame by frame in real time with
// its sound, arriving anywhere in a moment (tools/workbench/ShowArrival.h), paused, stepped a frame
// on or back, moved by orders, script entries, rows or a typed position, the music held in one
// order, the song read again after an edit, with its messages, help and timeline drawn over the
// picture.
#pragma once

#include "music/SongPos.h"
#include "tools/show/ShowSource.h"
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
    std::string show;                      // --show: a show source folder (as data/show), or empty
    bool watch            = false; // --watch: read the sources again whenever one of their files changes
    bool paused           = false; // --paused: stand still at the start position
    int64_t keptMegabytes = WorkbenchDefaultKeptMegabytes; // --keep MB: the kept pictures' memory
};

// The keys, as --help and the help in the window list them, one a line.
extern const char* const WorkbenchKeys[];

// Reads the show source folder, checked against the song image; false with "FILE:LINE: what".
bool ReadWorkbenchShow(const std::string& folder, const std::vector<uint8_t>& image, ShowSource& source,
                       std::string& error);
// Checks the start position against the song (its order list and rows) and where the show ends (the
// source's script when one is given, else the built-in one); false with a message.
bool CheckWorkbenchStart(const std::vector<uint8_t>& image, SongPos from, const ShowSource* show,
                         std::string& error);
// Runs the window on the song as read (and checked), drawing the show source when one is given,
// until it is closed; the exit status.
int WorkbenchMain(const WorkbenchOptions& options, std::vector<uint8_t> image, const ShowSource* show);
