// The moves over the plan: positions of orders and rows read from it, the script entries' first
// frames found in it.
#include "tools/workbench/WorkbenchMoves.h"

#include "runtime/ShowDispatch.h"
#include "runtime/ShowTypes.h"

#include <cstdlib>

namespace {

// Turns a starting frame or typed text into a target frame by querying the show's plan and the
// active script. Each move returns its result through to() or nowhere(), so a negative frame
// always comes with a reason to show. The order moves share orderFrame(), a search through the
// plan, while entry moves ask the plan where a script entry starts. The order and row moves check
// for an empty plan before they look up a position in it.
std::string positionText(SongPos at) {
    return std::to_string(at.order) + ":" + std::to_string(at.row);
}

Move to(int64_t frame) {
    return {frame, {}};
}

Move nowhere(const std::string& why) {
    return {-1, why};
}

// The first frame at or after (order, 0) that stands in that order, if the show plays it.
int64_t orderFrame(const ShowPlan& plan, int32_t order) {
    for (int64_t k = 0; k < PlanFrames(plan); ++k) {
        const SongPos at = PlanPosition(plan, k);
        if (at.order == order) {
            // The first match in time wins: an order played twice gives its first visit, and one
            // entered at a later row gives that row's frame.
            return k;
        }
    }
    return -1;
}

int32_t entryCount() {
    int32_t count = 0;
    // The script has no stored length; an entry with a null kind ends it.
    while (ShowActiveScript()[count].kind != nullptr) {
        ++count;
    }
    return count;
}

} // namespace

Move MoveOrders(const ShowPlan& plan, int64_t frame, int32_t orders) {
    if (PlanFrames(plan) == 0) {
        return nowhere("the show has no frames");
    }
    const int32_t order = PlanPosition(plan, frame).order + orders;
    if (order < ShowFirstOrder) {
        return nowhere("the show starts at " + std::to_string(ShowFirstOrder) + ":0");
    }
    // An order the song skips is refused, not replaced by the next one played.
    const int64_t found = orderFrame(plan, order);
    if (found < 0) {
        return nowhere("the show plays no order " + std::to_string(order) + " before its end");
    }
    return to(found);
}

Move MoveOrderStart(const ShowPlan& plan, int64_t frame) {
    if (PlanFrames(plan) == 0) {
        return nowhere("the show has no frames");
    }
    const int64_t found = orderFrame(plan, PlanPosition(plan, frame).order);
    return found < 0 ? nowhere("no start of this order") : to(found);
}

Move MoveEntry(const ShowPlan& plan, int64_t frame, bool back) {
    int64_t best = -1;
    for (const ScriptEntry* entry = ShowActiveScript(); entry->kind != nullptr; ++entry) {
        const int64_t start = PlanEntryStart(plan, *entry);
        // A negative start marks an entry the plan never draws, so it can't be a target.
        if (start < 0) {
            continue;
        }
        // Both comparisons with frame are strict, so repeated moves don't stick on a start. With
        // starts 0, 100 and 250 and frame 100, back gives 0 and forward gives 250. The whole
        // script is scanned, so entries need not be sorted by start.
        if (back ? start < frame && (best < 0 || start > best)
                 : start > frame && (best < 0 || start < best)) {
            best = start;
        }
    }
    if (best < 0) {
        return nowhere(back ? "no script entry begins before this" : "no script entry begins after this");
    }
    return to(best);
}

Move MoveRows(const ShowPlan& plan, int64_t frame, int32_t rows) {
    if (PlanFrames(plan) == 0) {
        return nowhere("the show has no frames");
    }
    const int64_t found = PlanRowsOn(plan, frame, rows);
    // Landing on the current row's own start counts as not having moved, except for rows 0, which
    // asks for exactly that.
    if (found == PlanRowStart(plan, frame) && rows != 0) {
        return nowhere(rows > 0 ? "no row after this before the show's end" : "no row before this");
    }
    return to(found);
}

Move MoveTo(const ShowPlan& plan, const std::string& typed) {
    char* end           = nullptr;
    const long first    = std::strtol(typed.c_str(), &end, 10);
    // strtol leaves end at the beginning when it finds no digits, so empty text and words fail
    // here, as do negative numbers.
    const bool numbered = end != typed.c_str() && first >= 0;
    if (numbered && *end == '\0') {
        const int32_t count = entryCount();
        // This check must precede the lookup, as first - 1 indexes the script directly.
        if (first < 1 || first > count) {
            return nowhere("the script has entries 1 to " + std::to_string(count) + ", not " + typed);
        }
        const int64_t start = PlanEntryStart(plan, ShowActiveScript()[first - 1]);
        if (start < 0) {
            return nowhere("script entry " + typed + " is never drawn before the show's end");
        }
        return to(start);
    }
    if (numbered && (*end == ':' || *end == ';')) {
        const char* rowText = end + 1;
        const long row      = std::strtol(rowText, &end, 10);
        // "9:38" gives order 9, row 38. "9:" has no row digits and falls through to the usage
        // message, and the limit of 255 keeps both casts in range.
        if (end != rowText && *end == '\0' && row >= 0 && first <= 255 && row <= 255) {
            const SongPos at    = {static_cast<int32_t>(first), static_cast<int32_t>(row)};
            const int64_t found = PlanFrameAt(plan, at);
            if (found < 0) {
                return nowhere("the show never reaches " + positionText(at));
            }
            return to(found);
        }
    }
    return nowhere("type ORDER:ROW (such as 9:38) or a script entry's number (1 to " +
                   std::to_string(entryCount()) + ")");
}
