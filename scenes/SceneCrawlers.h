// SceneCrawlers: fifteen crawlers wandering over an 80 x 80 walled grid, marking every cell they
// pass as trail, turning or stopping by what they see ahead, reappearing at random free spots, the
// trail drawn as dark translucent squares and the grid wiped every 8 seconds. A small linear
// congruential generator with a fixed seed makes every decision.
#pragma once

#include <cstdint>

#include "runtime/ShowTypes.h"

constexpr int32_t CrawlGridSize = 80; // cells along each side
constexpr int32_t CrawlerCount  = 15;
constexpr uint32_t CrawlModulus = 183648; // the generator's state stays below this

// Cell values.
constexpr uint8_t CellFree  = 0;
constexpr uint8_t CellTrail = 253; // visited by a crawler
constexpr uint8_t CellWall  = 255; // the border after clearing; also every cell outside the grid

// Commands; each is carried out in the step after it is given.
constexpr uint8_t CrawlStop     = 0; // no move
constexpr uint8_t CrawlGo       = 1; // move one cell ahead, then decide
constexpr uint8_t CrawlTurnA    = 2; // turn to side A (heading + 3), move, no decision, then go on
constexpr uint8_t CrawlTurnB    = 3; // turn to side B (heading + 1), move, no decision, then go on
constexpr uint8_t CrawlLastStep = 4; // move one cell ahead, no decision, then stop

// The grid, indexed [row][column]; row 0 is drawn at the top.
struct CrawlGrid {
    uint8_t cells[CrawlGridSize][CrawlGridSize];
};

struct Crawler {
    uint8_t dir;      // heading: 0 = column - 1, 1 = row + 1, 2 = column + 1, 3 = row - 1
    uint8_t act;      // the command carried out in this step
    uint8_t cmd;      // the command for the next step
    uint16_t cellRow; // 0..79
    uint16_t cellCol; // 0..79
};

// s = ((65539 * s + 590486) mod 2^32) mod 183648, `steps` times a draw; a draw returns s's low 16 bits.
struct CrawlRandom {
    uint32_t state;
    uint16_t steps;
};

// The params record, shared by every crawler entry.
struct CrawlerParams {
    float elapsed;     // seconds of show time since the last wipe
    float lastSeconds; // show seconds of the previous crawler frame
    float period;      // seconds between wipes
};

// The scene's run-time state: the single grid, crawlers and generator, shared by all crawler
// entries. Not part of the params record.
struct CrawlerScene {
    CrawlGrid grid;
    Crawler crawlers[CrawlerCount]; // in a fixed order: the order of the steps and the draws
    CrawlRandom random;
};

// The scene's state, for the tests to read and set.
CrawlerScene& crawlersState();

// Sets the generator's state and its steps per draw.
void CrawlSeed(uint32_t value, uint16_t steps);
// One draw: the state advanced `steps` times, its low 16 bits returned.
uint16_t CrawlNext();
// Frees rows and columns 1 to 78 and walls the border.
void ClearGrid();
// The cell at (row, col); CellWall outside the grid.
uint8_t crawlCell(int32_t row, int32_t col);
// The seven cells a crawler looks at: three two ahead (side A to side B), then one ahead and level
// two out on side A, then the same on side B.
struct CrawlLook {
    uint8_t cells[7];
};
CrawlLook LookAhead(const Crawler& c);
// True when the 3 x 3 block round (row, col) is all free.
bool BlockFree(int32_t row, int32_t col);
// One step: mark the cell, take the command, move, and decide the next command.
void StepCrawler(Crawler& c);
// Draws the trail cells as dark translucent squares in an 80 x 80 orthographic view.
void DrawGrid();

// init seeds the generator, places the crawlers and clears the grid (the same every time); render
// steps every crawler, brings stopped ones back where it can, draws the grid and times the wipe.
extern const SceneKind SceneCrawlers;
