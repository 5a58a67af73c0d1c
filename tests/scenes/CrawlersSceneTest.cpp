// Tests of the crawler scene: the generator's first draws, the start positions after the init pass,
// the way a crawler meets a shut way ahead, the reappearance tries and their halving, and on a real GL
// context the trail drawn as dark squares and the wipe after 8 seconds, gaps between entries counted.
#include "scenes/SceneCrawlers.h"

#include "platform/gl/GlHeaders.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/ShowRecords.h"
#include "platform/headless/HeadlessContext.h"
#include "tests/scenes/ScenePicture.h"

namespace {

class CrawlersScene : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(headlessOpen());
        SceneCrawlers.init(nullptr);
    }

    static void render(CrawlerParams& p, double seconds) {
        const ScriptEntry entry = {&SceneCrawlers, 1, 0, 2, 0, &p};
        SceneCrawlers.render(entry, ShowTime{1, 0, seconds});
    }

    // Stops every crawler where it stands, so that a frame only makes the reappearance draws.
    static void stopAll() {
        for (Crawler& c : crawlersState().crawlers)
            c.cmd = CrawlStop;
    }

    static int32_t trailCells() {
        int32_t count = 0;
        for (const auto& row : crawlersState().grid.cells)
            for (uint8_t cell : row)
                count += cell == CellTrail;
        return count;
    }
};

// The red of the picture at the middle of cell (row, col): cells are 8 x 6 pixels, drawn half a
// cell above their row.
uint8_t cellRed(const std::vector<uint8_t>& rgba, int32_t row, int32_t col) {
    const int32_t x = col * 8 + 4, y = row * 6;
    return rgba[(static_cast<size_t>(y) * HeadlessWidth + static_cast<size_t>(x)) * 4];
}

// A generator state whose next draw (one step a draw) is `draw`.
uint32_t stateBefore(uint16_t draw) {
    for (uint32_t s = 0; s < CrawlModulus; ++s)
        if (((65539u * s + 590486u) % CrawlModulus & 0xffffu) == draw)
            return s;
    return CrawlModulus;
}

} // namespace

TEST_F(CrawlersScene, GeneratorGivesItsFirstSixDrawsFromSeed123) {
    CrawlSeed(123, 2);
    const uint16_t expected[6] = {2667, 29083, 44523, 28251, 35147, 56795};
    for (uint16_t e : expected)
        EXPECT_EQ(e, CrawlNext());
}

TEST_F(CrawlersScene, InitPassPlacesTheFifteenCrawlersTheSameEveryTime) {
    const uint16_t expected[CrawlerCount][2] = {{8, 6},   {7, 5},  {6, 5},  {6, 17}, {7, 5},
                                                {14, 78}, {12, 7}, {33, 6}, {6, 9},  {5, 30},
                                                {6, 8},   {78, 5}, {12, 5}, {9, 6},  {9, 14}};
    for (int32_t pass = 0; pass < 3; ++pass) {
        crawlersState().grid.cells[40][40] = CellTrail;
        crawlersState().crawlers[3].dir    = 2;
        SceneCrawlers.init(&Crawlers);
        for (int32_t i = 0; i < CrawlerCount; ++i) {
            EXPECT_EQ(expected[i][0], crawlersState().crawlers[i].cellRow)
                << "crawler " << i << ", pass " << pass;
            EXPECT_EQ(expected[i][1], crawlersState().crawlers[i].cellCol) << "crawler " << i;
            EXPECT_EQ(0, crawlersState().crawlers[i].dir);
            EXPECT_EQ(CrawlGo, crawlersState().crawlers[i].cmd);
            EXPECT_EQ(CrawlGo, crawlersState().crawlers[i].act);
        }
        for (int32_t r = 0; r < CrawlGridSize; ++r)
            for (int32_t c = 0; c < CrawlGridSize; ++c) {
                const bool border = r == 0 || c == 0 || r == 79 || c == 79;
                ASSERT_EQ(border ? CellWall : CellFree, crawlersState().grid.cells[r][c]) << r << ", " << c;
            }
    }
    // The crawler at (78, 5) heading 0 has its side B beyond the grid, where it reads wall.
    const CrawlLook look = LookAhead(crawlersState().crawlers[11]);
    EXPECT_EQ(CellWall, look.cells[5]);
    EXPECT_EQ(CellWall, look.cells[6]);
    EXPECT_EQ(CellFree, look.cells[3]);
}

TEST_F(CrawlersScene, ShutWayAheadWithBothSidesTakenEndsInALastStepAndAStop) {
    // Heading right (2) from (40, 40): after its move it stands at (40, 41); two ahead is column 43,
    // side A (its right as drawn) is row + 1. Take the three cells two ahead and both side cells one ahead.
    Crawler c = {2, CrawlGo, CrawlGo, 40, 40};
    for (int32_t r = 39; r <= 41; ++r)
        crawlersState().grid.cells[r][43] = CellTrail;
    crawlersState().grid.cells[42][42] = CellTrail; // L3: one ahead, two out on side A
    crawlersState().grid.cells[38][42] = CellTrail; // L5: one ahead, two out on side B
    StepCrawler(c);
    EXPECT_EQ(41, c.cellCol);
    EXPECT_EQ(CrawlLastStep, c.cmd);
    StepCrawler(c);
    EXPECT_EQ(42, c.cellCol) << "the last step still moves";
    EXPECT_EQ(CrawlLastStep, c.act);
    EXPECT_EQ(CrawlStop, c.cmd);
    StepCrawler(c);
    EXPECT_EQ(42, c.cellCol) << "stopped";
    EXPECT_EQ(CrawlStop, c.act);
    EXPECT_EQ(CellTrail, crawlersState().grid.cells[40][42]);

    // With side A open instead it turns that way and moves without deciding.
    Crawler d                          = {2, CrawlGo, CrawlGo, 40, 40};
    crawlersState().grid.cells[42][42] = CellFree;
    StepCrawler(d);
    EXPECT_EQ(CrawlTurnA, d.cmd);
    StepCrawler(d);
    EXPECT_EQ(1, d.dir);
    EXPECT_EQ(41, d.cellRow);
    EXPECT_EQ(CrawlGo, d.cmd);
}

TEST_F(CrawlersScene, EachDecisionGivesItsCommandAndTakesItsDraws) {
    // Heading right (2) from (40, 40), the crawler moves to (40, 41); side A is row + 1. The cells it
    // then looks at: L0..L2 two ahead in column 43, L3/L5 one ahead two out, L4/L6 level two out.
    struct Cell {
        int32_t row, col;
    };
    const Cell L0 = {41, 43}, L1 = {40, 43}, L3 = {42, 42}, L4 = {42, 41}, L6 = {38, 41};
    struct Case {
        const char* what;
        uint8_t cmd;   // the command the step carries out
        Cell taken[3]; // cells marked as trail ({0, 0}: none)
        uint16_t draw; // the generator's next draw
        uint8_t next;  // the command given for the step after
        int32_t draws; // draws the step takes
    };
    // clang-format off
    const Case cases[] = {
        {"open, sides free, turn drawn",       CrawlGo,       {},             5738, CrawlTurnB, 2},
        {"open, sides free, no turn",          CrawlGo,       {},             5739, CrawlGo,    1},
        {"open, side A taken, squeeze",        CrawlGo,       {L4},           1433, CrawlTurnB, 1},
        {"open, side B taken, squeeze",        CrawlGo,       {L6},           1433, CrawlTurnA, 1},
        {"open, both sides taken",             CrawlGo,       {L4, L6},       0,    CrawlGo,    1},
        {"open, side A taken, no squeeze",     CrawlGo,       {L4},           1434, CrawlGo,    1},
        {"shut ahead, A open",                 CrawlGo,       {L1},           0,    CrawlTurnA, 1},
        {"shut ahead, A taken, B open",        CrawlGo,       {L0, L3},       0,    CrawlTurnB, 1},
        {"a turn moves without deciding",      CrawlTurnB,    {},             0,    CrawlGo,    0},
        {"a last step moves without deciding", CrawlLastStep, {},             0,    CrawlStop,  0},
    };
    // clang-format on
    for (const Case& k : cases) {
        ClearGrid();
        for (const Cell& t : k.taken)
            if (t.row != 0)
                crawlersState().grid.cells[t.row][t.col] = CellTrail;
        // A turn to side B from heading 1 ends heading 2 in the same cell as the others.
        Crawler c              = {static_cast<uint8_t>(k.cmd == CrawlTurnB ? 1 : 2), CrawlGo, k.cmd, 40, 40};
        crawlersState().random = {stateBefore(k.draw), 1};
        ASSERT_LT(crawlersState().random.state, CrawlModulus) << k.what;
        uint32_t expected = crawlersState().random.state;
        for (int32_t d = 0; d < k.draws; ++d)
            expected = (65539u * expected + 590486u) % CrawlModulus;
        StepCrawler(c);
        EXPECT_EQ(k.next, c.cmd) << k.what;
        EXPECT_EQ(expected, crawlersState().random.state) << k.what;
        EXPECT_EQ(40, c.cellRow) << k.what;
        EXPECT_EQ(41, c.cellCol) << k.what;
    }
}

TEST_F(CrawlersScene, StoppedCrawlerReappearsOnTheNextFrameWithSpotsHalvedIntoTheGrid) {
    struct Case {
        uint16_t draw; // the draw that gives the row
        uint16_t row;  // the row it comes to
    };
    // 1000 gives 185, halved to 92 and 46; 0 gives 183650, kept as 52578, halved down to 51.
    const Case cases[] = {{1000, 46}, {0, 51}, {3000, 63}};
    for (const Case& k : cases) {
        SceneCrawlers.init(nullptr);
        stopAll();
        crawlersState().random = {stateBefore(k.draw), 1};
        ASSERT_LT(crawlersState().random.state, CrawlModulus);
        const uint16_t colDraw = static_cast<uint16_t>(
            (65539u * ((65539u * crawlersState().random.state + 590486u) % CrawlModulus) + 590486u) %
                CrawlModulus &
            0xffffu);
        uint32_t col = (CrawlModulus / (colDraw + 1u) + 2u) & 0xffffu;
        while (col > 80)
            col >>= 1;
        CrawlerParams p = {0.0f, 0.0f, 8.0f};
        render(p, 0.01);
        if (col >= 2 && col <= 77) {
            EXPECT_EQ(k.row, crawlersState().crawlers[0].cellRow) << "draw " << k.draw;
            EXPECT_EQ(col, crawlersState().crawlers[0].cellCol) << "draw " << k.draw;
            EXPECT_EQ(CrawlGo, crawlersState().crawlers[0].cmd);
        } else {
            EXPECT_EQ(CrawlStop, crawlersState().crawlers[0].cmd) << "no free block at the border";
        }
        EXPECT_EQ(0, crawlersState().crawlers[0].dir) << "the heading stays";
    }
}

TEST_F(CrawlersScene, TrailIsDrawnAsDarkSquaresAndWipedAfterEightSecondsGapsIncluded) {
    clearAsTheShowDoes();
    CrawlerParams p = {0.0f, 0.0f, 8.0f};
    for (int32_t frame = 1; frame <= 40; ++frame)
        render(p, 0.1 * frame);
    headlessWritePng((std::string(QELV_BINARY_DIR) + "/crawlers-trail.png").c_str());
    const std::vector<uint8_t> rgba = readPicture();
    const int32_t trail             = trailCells();
    EXPECT_GT(trail, 15 * 20) << "fifteen crawlers leave trails";
    // Every trail cell is darkened to a tenth of the violet; every free cell keeps it.
    int32_t dark = 0, kept = 0;
    for (int32_t r = 1; r < CrawlGridSize; ++r)
        for (int32_t c = 0; c < CrawlGridSize; ++c) {
            const uint8_t cell = crawlersState().grid.cells[r][c];
            if (cell == CellTrail) {
                EXPECT_LE(cellRed(rgba, r, c), 5) << r << ", " << c;
                ++dark;
            } else if (cell == CellFree) {
                EXPECT_EQ(43, cellRed(rgba, r, c)) << r << ", " << c;
                ++kept;
            }
        }
    EXPECT_GT(dark, 0);
    EXPECT_GT(kept, 0);
    EXPECT_NEAR(4.0, p.elapsed, 1e-4);

    // Not yet at 7.9 s of scene time.
    render(p, 7.9);
    EXPECT_GT(trailCells(), 0);
    int32_t oldRow = 0, oldCol = 0;
    for (int32_t r = 1; r < CrawlGridSize && oldRow == 0; ++r)
        for (int32_t c = 1; c < CrawlGridSize; ++c)
            if (crawlersState().grid.cells[r][c] == CellTrail) {
                oldRow = r;
                oldCol = c;
                break;
            }

    // A gap between entries counts: the first frame after it still steps and draws, then wipes.
    clearAsTheShowDoes();
    render(p, 30.0);
    EXPECT_LE(cellRed(readPicture(), oldRow, oldCol), 5) << "the wiping frame draws the old trail";
    EXPECT_EQ(0, trailCells());
    EXPECT_EQ(CellWall, crawlersState().grid.cells[0][5]);
    EXPECT_FLOAT_EQ(0.0f, p.elapsed);
    EXPECT_FLOAT_EQ(30.0f, p.lastSeconds);
    for (const Crawler& c : crawlersState().crawlers)
        EXPECT_EQ(CrawlGo, c.cmd);

    // Drawing leaves blending on, the depth test off and the 80 x 80 view.
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}
