// Where the show stands at each of its frames: the song played silently, on a copy of the player,
// frame by frame as the capture tool steps it (60 frames a second), from 1:0 to the end scene's first
// row (or the song's wrap to its first orders, or an hour). The frames of positions, orders and
// script entries, for moving through the show by them and drawing its timeline.
#pragma once

#include "music/SongPos.h"

#include <cstdint>
#include <vector>

struct ModulePlayer;
struct ScriptEntry;

struct ShowPlan {
    std::vector<uint16_t> positions; // of each frame, packed by SongPosPack
    int64_t endFrame    = -1;        // the frame at which the end scene becomes active, or -1
    uint32_t orderCount = 0;         // of the song's order list
};

// Plans the song that start holds, standing at the show's first frame (a copy is stepped; the
// player in use stays the one in use).
ShowPlan PlanShow(const ModulePlayer& start);
// Frames the plan holds: the frames drawn before the end (the end scene's frame not among them).
int64_t PlanFrames(const ShowPlan& plan);
// The position of a frame of the plan.
SongPos PlanPosition(const ShowPlan& plan, int64_t frame);
// The frame drawn at a position, or the first one after it when the frames step over it (as the
// capture tool takes --at); -1 when the show never reaches it before its end.
int64_t PlanFrameAt(const ShowPlan& plan, SongPos at);
// The first frame of the row the frame's position is in, along the plan.
int64_t PlanRowStart(const ShowPlan& plan, int64_t frame);
// The frame of the row rows after (before, when negative) the frame's, along the rows the song plays,
// kept within the plan.
int64_t PlanRowsOn(const ShowPlan& plan, int64_t frame, int32_t rows);
// The frame at which an entry of the script first becomes active, or -1 when it never does.
int64_t PlanEntryStart(const ShowPlan& plan, const ScriptEntry& entry);
