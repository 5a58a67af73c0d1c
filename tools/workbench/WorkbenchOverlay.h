// What the workbench draws over the shown picture, never into it: messages in its corner, the
// progress of a replay as a bar by show time, the help, the prompt for a position, the timeline of
// the orders, the script entries, the playhead, a held loop and the states kept, and an empty
// picture with the reason when nothing of the show is active. Drawn with the overlay's own GL context
// (platform/sdl/SdlWorkbenchWindow.h), in window pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One script entry on the timeline: its span in frames, its lane and its name.
struct TimelineBar {
    int64_t first, last; // frames, both drawn
    int32_t lane;        // 0 at the top
    int32_t kind;        // colour index
    std::string name;    // as the title names it
};

// A kept state on the timeline.
struct TimelineMark {
    int64_t frame;
    bool picture, exact;
};

struct OverlayView {
    // The picture drawn empty, with the reason, when nothing of the show is active.
    bool empty = false;
    std::string emptyReason;
    // Lines in the picture's upper left corner, the oldest first; the error last, in another colour.
    std::vector<std::string> messages;
    std::string error;
    // A state word in the lower left corner ("paused", "settling").
    std::string state;
    // The replay's progress: a bar over the whole show, filled up to frame, the target marked.
    bool progress         = false;
    int64_t progressFrame = 0, progressTarget = 0;
    std::string progressText;
    // The help: its lines.
    bool help = false;
    std::vector<std::string> helpLines;
    // The prompt for a position, with what is typed so far.
    bool prompt = false;
    std::string promptText;
    // The timeline.
    bool timeline    = false;
    int64_t frames   = 0; // of the whole show
    int64_t playhead = 0; // the frame shown
    std::vector<int64_t> orderStarts;
    std::vector<int32_t> orderNumbers;
    std::vector<TimelineBar> bars;
    int32_t lanes     = 0;
    int64_t loopFirst = -1, loopLast = -1; // the order held, in frames, or -1
    std::vector<TimelineMark> marks;
};

// Draws the view over the window (windowWidth x windowHeight pixels, the picture placed in it as
// picturePlacement says), with the overlay's context current.
void DrawOverlay(const OverlayView& view, int32_t windowWidth, int32_t windowHeight);
