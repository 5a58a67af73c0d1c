// Where the workbench's moving keys go, as frames of the show's plan: an order on or back, the start
// of the order shown, the next or previous script entry's start, rows on or back, and a position or
// an entry number typed in. Each move starts from a frame (the one shown, or where the move before
// it went) and says why when it goes nowhere.
#pragma once

#include "tools/workbench/ShowPlan.h"

#include <cstdint>
#include <string>

struct Move {
    int64_t frame = -1; // the frame gone to; -1: none (see why)
    std::string why;    // what stopped it
};

// Row 0 of the order orders after (before, when negative) the one frame stands in.
Move MoveOrders(const ShowPlan& plan, int64_t frame, int32_t orders);
// Row 0 of the order frame stands in.
Move MoveOrderStart(const ShowPlan& plan, int64_t frame);
// The first frame of the next (previous, when back is set) script entry to begin after (before) frame.
Move MoveEntry(const ShowPlan& plan, int64_t frame, bool back);
// The first frame of the row rows after (before, when negative) the one frame stands in.
Move MoveRows(const ShowPlan& plan, int64_t frame, int32_t rows);
// "ORDER:ROW" (the first frame at the position, or after it when the song steps over it) or "N"
// (script entry N's first frame, counting from 1).
Move MoveTo(const ShowPlan& plan, const std::string& typed);
