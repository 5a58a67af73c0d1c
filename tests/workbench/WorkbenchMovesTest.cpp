// Where the workbench's moving keys go over the built-in song's plan: orders on and back, the start of
// the order shown, the script entries' starts, rows across an order's end and past a pattern break,
// and positions or entry numbers typed in, with the word said where a move goes nowhere.
#include "tools/workbench/WorkbenchMoves.h"
#include "data/SongImage.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "tools/workbench/ShowPlan.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const ShowPlan& plan() {
    static const ShowPlan planned = [] {
        SongImageMake();
        static std::vector<uint8_t> image(SongImage, SongImage + SongImageSize); // decoded in place
        static ModulePlayer record;
        PlayerLoad(image.data(), static_cast<uint32_t>(image.size()), &record);
        PlayerStart(1);
        return PlanShow(record);
    }();
    return planned;
}

int64_t at(int32_t order, int32_t row) {
    return PlanFrameAt(plan(), {order, row});
}

std::string where(const Move& move) {
    if (move.frame < 0) {
        return "nowhere: " + move.why;
    }
    const SongPos p = PlanPosition(plan(), move.frame);
    return std::to_string(p.order) + ":" + std::to_string(p.row) +
           (move.frame == PlanRowStart(plan(), move.frame) ? "" : " (not the row's first frame)");
}

struct Case {
    const char* what;
    Move (*move)(int64_t from);
    SongPos from;
    const char* wanted; // "O:R", or the start of the reason a move goes nowhere
};

const Case Cases[] = {
    {"Right", [](int64_t f) { return MoveOrders(plan(), f, 1); }, {2, 40}, "3:0"},
    {"Right from the last order",
     [](int64_t f) { return MoveOrders(plan(), f, 1); },
     {16, 10},
     "nowhere: the show plays no order 17"},
    {"Left", [](int64_t f) { return MoveOrders(plan(), f, -1); }, {3, 0}, "2:0"},
    {"Left from the first order",
     [](int64_t f) { return MoveOrders(plan(), f, -1); },
     {1, 20},
     "nowhere: the show starts at 1:0"},
    {"Home", [](int64_t f) { return MoveOrderStart(plan(), f); }, {9, 38}, "9:0"},
    {"PgDn", [](int64_t f) { return MoveEntry(plan(), f, false); }, {2, 0}, "2:2"},
    {"PgDn past the last start",
     [](int64_t f) { return MoveEntry(plan(), f, false); },
     {15, 30},
     "nowhere: no script entry begins after"},
    {"PgUp", [](int64_t f) { return MoveEntry(plan(), f, true); }, {2, 10}, "2:2"},
    {"PgUp from an entry's start", [](int64_t f) { return MoveEntry(plan(), f, true); }, {2, 14}, "2:2"},
    {"Down", [](int64_t f) { return MoveRows(plan(), f, 8); }, {2, 4}, "2:12"},
    {"Up across an order's start", [](int64_t f) { return MoveRows(plan(), f, -8); }, {2, 4}, "1:60"},
    {"Down across the break after 7:32", [](int64_t f) { return MoveRows(plan(), f, 8); }, {7, 28}, "8:3"},
    {"Up from the first row",
     [](int64_t f) { return MoveRows(plan(), f, -8); },
     {1, 0},
     "nowhere: no row before this"},
};

} // namespace

TEST(WorkbenchMoves, KeysMoveToTheRowsTheySayOrSayWhyNot) {
    for (const Case& c : Cases) {
        const int64_t from = at(c.from.order, c.from.row);
        ASSERT_GE(from, 0) << c.what;
        const std::string got = where(c.move(from));
        EXPECT_EQ(got.rfind(c.wanted, 0), 0u) << c.what << ": " << got;
    }
}

TEST(WorkbenchMoves, APositionOrAnEntryNumberTypedGoesWhereTheCaptureToolTakesIt) {
    const struct {
        const char* typed;
        const char* wanted;
    } cases[] = {
        {"9:38", "9:38"},
        {"9;38", "9:38"}, // the ';' key, unshifted
        {"7:40", "8:0"},  // the song never plays 7:40: the first position after it
        {"40", "7:0"},    // entry 40, the blobs
        {"1", "1:0"},
        {"47", "nowhere: script entry 47 is never drawn before the show's end"},
        {"48", "nowhere: the script has entries 1 to 47, not 48"},
        {"0:10", "nowhere: the show never reaches 0:10"},
        {"16:62", "nowhere: the show never reaches 16:62"},
        {"", "nowhere: type ORDER:ROW"},
        {"9:", "nowhere: type ORDER:ROW"},
        {"x", "nowhere: type ORDER:ROW"},
    };
    for (const auto& c : cases) {
        const std::string got = where(MoveTo(plan(), c.typed));
        EXPECT_EQ(got.rfind(c.wanted, 0), 0u) << "'" << c.typed << "': " << got;
    }
}
