// SceneCrawlers: the crawlers' generator, grid, look-ahead and step rule, the reappearance tries,
// the trail drawing and the wipe timer.
#include "scenes/SceneCrawlers.h"

#include "platform/gl/GlHeaders.h"

namespace {

constexpr uint32_t CrawlSeedValue = 123;
constexpr uint16_t CrawlSeedSteps = 2;
// A draw is the low 16 bits of a state below 183648, so states from 0, from 65536 and from 131072
// can all pass this limit: 3 x 5739 of them, or 3 in 32 of all states.
constexpr uint16_t TurnChance     = CrawlModulus / 32;  // 5739: turn to side B in open country
constexpr uint16_t SqueezeChance  = CrawlModulus / 128; // 1434: turn away from a wall beside
constexpr uint32_t StartLimit     = 78;                 // start cells lie in rows and columns ..78
constexpr uint32_t ReturnLimit    = 80;                 // reappearance cells are halved down to ..80

// Unit steps (row, column) of the four headings.
constexpr int32_t StepRow[4] = {0, 1, 0, -1};
constexpr int32_t StepCol[4] = {-1, 0, 1, 0};

CrawlerScene scene = {};

// 183648 / (r + 1) + 2: a cell coordinate from a draw, before any limit.
uint32_t cellFromDraw(uint16_t r) {
    // The + 1 keeps a draw of 0 from dividing by zero. The spread is very uneven: draws from 32767
    // up give only 4 to 7, while draws up to 2415 give 78 or more.
    return CrawlModulus / (static_cast<uint32_t>(r) + 1) + 2;
}

void initCrawlers(void*) {
    CrawlSeed(CrawlSeedValue, CrawlSeedSteps);
    for (Crawler& c : scene.crawlers) {
        // The generator is shared, so dropping this draw would shift every later start cell and
        // decision.
        CrawlNext(); // drawn but unused: every crawler starts heading 0
        const uint32_t row = cellFromDraw(CrawlNext());
        const uint32_t col = cellFromDraw(CrawlNext());
        c.dir              = 0;
        c.act              = CrawlGo;
        c.cmd              = CrawlGo;
        c.cellRow          = static_cast<uint16_t>(row < StartLimit ? row : StartLimit);
        c.cellCol          = static_cast<uint16_t>(col < StartLimit ? col : StartLimit);
    }
    ClearGrid();
}

// Two draws give a spot; a free 3 x 3 block there sets the crawler going again from it.
void tryReappear(Crawler& c) {
    uint16_t row = static_cast<uint16_t>(cellFromDraw(CrawlNext()));
    uint16_t col = static_cast<uint16_t>(cellFromDraw(CrawlNext()));
    // Halving brings a far coordinate inside instead of piling it up at the limit: a draw of 999
    // gives 185, then 92, then 46.
    while (row > ReturnLimit)
        row = static_cast<uint16_t>(row >> 1);
    while (col > ReturnLimit)
        col = static_cast<uint16_t>(col >> 1);
    if (BlockFree(row, col)) {
        c.cellRow = row;
        c.cellCol = col;
        c.cmd     = CrawlGo;
    } else {
        // The next step then carries out a stop again, so a failed try is repeated on the next
        // render call.
        c.cmd = CrawlStop;
    }
}

void renderCrawlers(const ScriptEntry& entry, const ShowTime& time) {
    CrawlerParams& p = *static_cast<CrawlerParams*>(entry.params);
    // Each call moves every crawler one step, however much time has passed. Later crawlers already
    // see the trail marked by earlier ones in the same pass.
    for (Crawler& c : scene.crawlers) {
        StepCrawler(c);
        if (c.act == CrawlStop)
            tryReappear(c);
    }
    DrawGrid();
    const float now = static_cast<float>(time.seconds);
    p.elapsed       = p.elapsed + (now - p.lastSeconds);
    if (p.elapsed > p.period) {
        // The wipe follows the drawing, so the full trail is still shown in this frame. Crawlers
        // keep their cell and heading; the new command frees stopped ones and cancels pending
        // turns.
        ClearGrid();
        p.elapsed = 0.0f;
        for (Crawler& c : scene.crawlers)
            c.cmd = CrawlGo;
    }
    p.lastSeconds = now;
}

} // namespace

void CrawlSeed(uint32_t value, uint16_t steps) {
    scene.random.state = value;
    scene.random.steps = steps;
}

uint16_t CrawlNext() {
    for (uint16_t i = 0; i < scene.random.steps; ++i)
        scene.random.state = (65539u * scene.random.state + 590486u) % CrawlModulus;
    return static_cast<uint16_t>(scene.random.state & 0xffffu);
}

void ClearGrid() {
    for (int32_t row = 0; row < CrawlGridSize; ++row)
        for (int32_t col = 0; col < CrawlGridSize; ++col) {
            const bool border = row == 0 || col == 0 || row == CrawlGridSize - 1 || col == CrawlGridSize - 1;
            scene.grid.cells[row][col] = border ? CellWall : CellFree;
        }
}

uint8_t crawlCell(int32_t row, int32_t col) {
    // Look-ahead reaches two cells past a crawler and reappearance tries may touch row or column
    // 81, so callers rely on this check instead of testing bounds themselves.
    if (row < 0 || col < 0 || row >= CrawlGridSize || col >= CrawlGridSize)
        return CellWall;
    return scene.grid.cells[row][col];
}

CrawlLook LookAhead(const Crawler& c) {
    const int32_t fr = StepRow[c.dir], fc = StepCol[c.dir];
    // Side A is the heading one step back in the table, and side B is its opposite. For heading 0
    // at (10, 10), side A is row - 1: the cells two ahead are (9, 8), (10, 8) and (11, 8), and
    // those on side A are (8, 9) and (8, 10).
    const int32_t side = (c.dir + 3) % 4;
    const int32_t ar = StepRow[side], ac = StepCol[side];
    const int32_t r = c.cellRow, k = c.cellCol;
    return CrawlLook{{
        crawlCell(r + 2 * fr + ar, k + 2 * fc + ac), // two ahead, side A
        crawlCell(r + 2 * fr, k + 2 * fc),           // two ahead
        crawlCell(r + 2 * fr - ar, k + 2 * fc - ac), // two ahead, side B
        crawlCell(r + fr + 2 * ar, k + fc + 2 * ac), // one ahead, two out on side A
        crawlCell(r + 2 * ar, k + 2 * ac),           // level, two out on side A
        crawlCell(r + fr - 2 * ar, k + fc - 2 * ac), // one ahead, two out on side B
        crawlCell(r - 2 * ar, k - 2 * ac),           // level, two out on side B
    }};
}

bool BlockFree(int32_t row, int32_t col) {
    for (int32_t r = row - 1; r <= row + 1; ++r)
        for (int32_t k = col - 1; k <= col + 1; ++k)
            if (crawlCell(r, k) != CellFree)
                return false;
    return true;
}

void StepCrawler(Crawler& c) {
    // The cell is marked before the move, so the cell a crawler enters stays unmarked until its
    // next step. The index is unchecked and relies on the crawler's position staying within 0..79.
    scene.grid.cells[c.cellRow][c.cellCol] = CellTrail;
    c.act                                  = c.cmd;
    // Only cmd goes back to CrawlGo here; act keeps the turn, so this step moves along the new
    // heading and leaves without a decision.
    if (c.cmd == CrawlTurnA) {
        c.dir = static_cast<uint8_t>((c.dir + 3) % 4);
        c.cmd = CrawlGo;
    } else if (c.cmd == CrawlTurnB) {
        c.dir = static_cast<uint8_t>((c.dir + 1) % 4);
        c.cmd = CrawlGo;
    } else if (c.cmd == CrawlLastStep) {
        c.cmd = CrawlStop;
    }
    // A crawler on the border must not move, or its next mark could fall outside the array.
    if (c.cellRow >= CrawlGridSize - 1 || c.cellCol >= CrawlGridSize - 1 || c.cellRow == 0 || c.cellCol == 0)
        c.act = CrawlStop;
    if (c.act != CrawlStop) {
        c.cellRow = static_cast<uint16_t>(c.cellRow + StepRow[c.dir]);
        c.cellCol = static_cast<uint16_t>(c.cellCol + StepCol[c.dir]);
    }
    if (c.act != CrawlGo)
        return;
    // The look is taken from the new cell with the new heading; the command chosen below takes
    // effect in the next step.
    const CrawlLook look = LookAhead(c);
    auto isFree          = [&](int32_t i) { return look.cells[i] == CellFree; };
    if (isFree(0) && isFree(1) && isFree(2)) {
        if (isFree(4) && isFree(6)) {
            if (CrawlNext() < TurnChance) {
                CrawlNext(); // drawn but unused
                c.cmd = CrawlTurnB;
            }
        } else if (CrawlNext() < SqueezeChance) {
            // With both sides blocked the crawler runs on straight, though the draw has been
            // spent.
            if (!isFree(4) && isFree(6))
                c.cmd = CrawlTurnB;
            else if (isFree(4) && !isFree(6))
                c.cmd = CrawlTurnA;
        }
    } else {
        // Like the other unused draws, this one keeps the shared sequence in step.
        CrawlNext(); // drawn but unused
        if (isFree(3))
            c.cmd = CrawlTurnA;
        else if (isFree(5))
            c.cmd = CrawlTurnB;
        else
            c.cmd = CrawlLastStep;
    }
}

void DrawGrid() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 80.0, 0.0, 80.0, -1.0, 501.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -10.0f);
    glEnable(GL_BLEND);
    // Black at alpha 0.9 leaves a tenth of the picture beneath showing through.
    glColor4f(0.0f, 0.0f, 0.0f, 0.9f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBegin(GL_QUADS);
    for (int32_t row = 0; row < CrawlGridSize; ++row)
        for (int32_t col = 0; col < CrawlGridSize; ++col) {
            const uint8_t cell = scene.grid.cells[row][col];
            if (cell == CellFree || cell == CellWall)
                continue;
            // One cell is one unit of the view. Row 0 spans 80.5 to 79.5, half of it above the top
            // edge, and row 79 spans 1.5 to 0.5.
            const float x = static_cast<float>(col), top = 80.5f - static_cast<float>(row);
            glVertex2f(x, top);
            glVertex2f(x, top - 1.0f);
            glVertex2f(x + 1.0f, top - 1.0f);
            glVertex2f(x + 1.0f, top);
        }
    glEnd();
}

const SceneKind SceneCrawlers = {initCrawlers, renderCrawlers};

CrawlerScene& crawlersState() {
    return scene;
}
