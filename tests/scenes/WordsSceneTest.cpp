// Tests of the word scene on a real GL context: the window refill, the glyph table each init builds,
// the camera folded into the projection and the state a line sets, each cell's place on the wave,
// the scroll step rule, the first frame of a scrolling line, windows shared between records, and
// frames of every record written as PNGs beside the build for a look.
#include "scenes/SceneWords.h"

#include "platform/gl/GlHeaders.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/ShowRecords.h"
#include "data/ShowTexts.h"
#include "platform/headless/HeadlessContext.h"
#include "tests/scenes/ScenePicture.h"

namespace {

void renderRecord(WordParams& p, double seconds) {
    const ScriptEntry entry = {&SceneWords, 0, 0, 0, 0, &p};
    SceneWords.render(entry, ShowTime{0, 0, seconds});
}

// The frame as SceneClear leaves it: dark violet, depth 1.
void clearFrame() {
    glClearColor(0.17f, 0.0f, 0.14f, 0.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Pixels whose colour is within tolerance of (r, g, b), and the box round them.
struct Coverage {
    int count = 0;
    int left = HeadlessWidth, right = -1, top = HeadlessHeight, bottom = -1;
};

Coverage pixelsNear(const std::vector<uint8_t>& rgba, int r, int g, int b, int tolerance) {
    Coverage c;
    for (int y = 0; y < HeadlessHeight; ++y)
        for (int x = 0; x < HeadlessWidth; ++x) {
            const uint8_t* p = &rgba[static_cast<size_t>(y * HeadlessWidth + x) * 4];
            if (std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
                std::abs(p[2] - b) <= tolerance) {
                ++c.count;
                c.left = std::min(c.left, x), c.right = std::max(c.right, x);
                c.top = std::min(c.top, y), c.bottom = std::max(c.bottom, y);
            }
        }
    return c;
}

// Pixels that differ from the cleared background.
int drawnPixels(const std::vector<uint8_t>& rgba) {
    const Coverage background = pixelsNear(rgba, 43, 0, 36, 1);
    return HeadlessWidth * HeadlessHeight - background.count;
}

std::string pngPath(const char* name) {
    return std::string(QELV_BINARY_DIR) + "/words-" + name + ".png";
}

// A record copied from the show's, initialised, with a window of its own when it scrolls.
struct OwnRecord {
    WordParams p;
    char window[64] = {};
    explicit OwnRecord(const WordParams& from, const char* text = nullptr) : p(from) {
        if (text != nullptr)
            p.text = text;
        if (p.window != p.text && from.scrollSpeed != 0)
            p.window = window;
        SceneWords.init(&p);
    }
};

class WordsScene : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(headlessOpen()) << "no headless GL context"; }
};

TEST(WordsWindow, RefillWindowWrapsTheTapeThroughItsNul) {
    char text[]  = "ab";
    WordParams p = {};
    p.text       = text;
    p.tapeLength = 3;
    char window[5];
    refillWindow(1, 5, window, p);
    EXPECT_EQ(std::string(window, 5), std::string("b\0ab\0", 5));
    refillWindow(3 * 1000 + 2, 4, window, p); // far along the tape: starts on the NUL
    EXPECT_EQ(std::string(window, 4), std::string("\0ab\0", 4));
}

TEST_F(WordsScene, EveryInitSetsTheTapeLengthAndBuildsAFreshGlyphTable) {
    OwnRecord word(Words3);
    EXPECT_EQ(word.p.tapeLength, static_cast<int32_t>(std::strlen(TextT2)) + 1);
    const std::string drawable = "!.:abcdefghijklmnopqrstuvwxyz";
    uint32_t first[256];
    std::memcpy(first, GlyphTable, sizeof first);
    for (int code = 0; code < 256; ++code) {
        const bool has = code != 0 && drawable.find(static_cast<char>(code)) != std::string::npos;
        EXPECT_EQ(GlyphTable[code] != 0, has) << "code " << code;
        if (has) {
            EXPECT_EQ(glIsList(GlyphTable[code]), GL_TRUE) << "code " << code;
        }
    }
    SceneWords.init(nullptr); // a missing record still builds the table
    for (int code = 0; code < 256; ++code) {
        if (first[code] == 0) {
            EXPECT_EQ(GlyphTable[code], 0u);
            continue;
        }
        EXPECT_NE(GlyphTable[code], first[code]) << "code " << code << " kept its old list";
        EXPECT_EQ(glIsList(first[code]), GL_TRUE) << "the earlier list of code " << code << " was freed";
    }
}

TEST_F(WordsScene, ScrollStepsComeEveryFewFramesAtASteadyFrameRate) {
    struct Case {
        double framesPerSecond;
        float speed;   // cells per second
        float spacing; // units between cells
        int every;     // frames from one step to the next
    };
    // clang-format off
    const Case cases[] = {
        {60, 13,   3.5f, 4},  // the echo at 60 frames a second: 15 steps a second, not 13
        {30, 13,   3.5f, 2},
        {10, 13,   3.5f, 1},  // slower than a cell a frame: still only one step a frame
        {60, 4.1f, 3.2f, 14}, // the first long line
        {60, 3.7f, 3.2f, 16}, // the closing line
    };
    // clang-format on
    for (const Case& c : cases) {
        OwnRecord line(Words11);
        line.p.scrollSpeed = c.speed;
        line.p.spacing     = c.spacing;
        renderRecord(line.p, 5.0); // the first frame steps at once
        ASSERT_EQ(line.p.position, 1);
        std::vector<int> stepFrames;
        for (int frame = 1; frame <= 6 * c.every; ++frame) {
            const int before = line.p.position;
            renderRecord(line.p, 5.0 + frame / c.framesPerSecond);
            if (line.p.position != before)
                stepFrames.push_back(frame);
            EXPECT_LE(line.p.position - before, 1);
        }
        ASSERT_EQ(stepFrames.size(), 6u) << c.framesPerSecond << " fps, speed " << c.speed;
        for (size_t i = 0; i < stepFrames.size(); ++i)
            EXPECT_EQ(stepFrames[i], static_cast<int>(i + 1) * c.every)
                << c.framesPerSecond << " fps, speed " << c.speed;
    }
}

TEST_F(WordsScene, StillWordsNeverStepWhateverTheElapsedTime) {
    OwnRecord word(Words7); // waving, but speed 0
    for (double seconds : {0.0, 0.016, 3.0, 1000.0, 100000.0})
        renderRecord(word.p, seconds);
    EXPECT_EQ(word.p.position, 0);
    EXPECT_EQ(word.p.offset, 0.0f);
    EXPECT_STREQ(word.p.window, TextT4);
    EXPECT_EQ(word.p.lastSeconds, 100000.0);
}

TEST_F(WordsScene, NoCellsDrawNothingButTheRecordStillAdvances) {
    OwnRecord empty(Words7);
    empty.p.glyphCount = 0;
    clearFrame();
    renderRecord(empty.p, 2.0);
    EXPECT_EQ(drawnPixels(readPicture()), 0);
    EXPECT_FLOAT_EQ(empty.p.phase, 15.0f); // 2 s at 7.5 radians a second
    EXPECT_EQ(empty.p.lastSeconds, 2.0);

    OwnRecord word(Words7); // the same record with its cells draws
    clearFrame();
    renderRecord(word.p, 2.0);
    EXPECT_GT(drawnPixels(readPicture()), 500);
}

TEST_F(WordsScene, ScrollingLineStepsOnItsFirstFrameAndThenShowsTheTapeFromPositionOne) {
    static const char tape[] = "abcdefghijklmnopq";
    OwnRecord line(Words11, tape);
    clearFrame();
    renderRecord(line.p, 7.0);
    EXPECT_EQ(drawnPixels(readPicture()), 0) << "the first frame draws the all-zero window";
    EXPECT_EQ(line.p.position, 1);
    EXPECT_EQ(line.p.offset, 0.0f);
    EXPECT_EQ(std::string(line.p.window, 12), "bcdefghijklm");
    clearFrame();
    renderRecord(line.p, 7.0 + 1.0 / 60);
    EXPECT_GT(drawnPixels(readPicture()), 1000);
}

TEST_F(WordsScene, RecordsSharingAWindowSeeEachOthersRefill) {
    static const char tape[] = "abcdefghijklmnopq";
    char shared[12]          = {};
    OwnRecord bright(Words11, tape), faint(Words12, tape);
    bright.p.window = shared;
    faint.p.window  = shared;
    // Both step on this frame: the bright copy draws the old (empty) window, then refills it; the
    // faint copy, drawn after, already draws the new characters.
    clearFrame();
    renderRecord(bright.p, 7.0);
    EXPECT_EQ(drawnPixels(readPicture()), 0);
    renderRecord(faint.p, 7.0);
    EXPECT_GT(drawnPixels(readPicture()), 1000);
    EXPECT_EQ(bright.p.position, 1);
    EXPECT_EQ(faint.p.position, 1);
    EXPECT_EQ(std::string(shared, 12), "bcdefghijklm");
}

TEST_F(WordsScene, StillWordsShowWholeWithTheirShadowsBeside) {
    struct Pair {
        WordParams *word, *shadow;
    };
    const Pair pairs[] = {{&Words1, &Words2}, {&Words3, &Words4}, {&Words5, &Words6}};
    for (const Pair& pair : pairs) {
        OwnRecord word(*pair.word), shadow(*pair.shadow);
        clearFrame();
        renderRecord(word.p, 1.0);
        renderRecord(shadow.p, 1.0);
        const std::vector<uint8_t> rgba = readPicture();
        // Colour A over the background at alpha 0.7, and black at 0.7 (the shadow).
        const Coverage letters = pixelsNear(rgba, 152, 95, 115, 3);
        const Coverage shade   = pixelsNear(rgba, 13, 0, 11, 3);
        EXPECT_GT(letters.count, 800 * word.p.glyphCount / 2) << word.p.text;
        EXPECT_GT(shade.count, 40 * word.p.glyphCount) << word.p.text;
        EXPECT_LT(shade.count, letters.count / 2)
            << word.p.text << ": the shadow shows only beside the letters";
        EXPECT_GT(letters.left, 0);
        EXPECT_LT(letters.right, HeadlessWidth - 1);
        EXPECT_GT(letters.top, 0);
        EXPECT_LT(letters.bottom, HeadlessHeight - 1);
    }
    // The show's two still frames, for a look.
    clearFrame();
    OwnRecord w1(Words1), w2(Words2);
    renderRecord(w1.p, 1.0), renderRecord(w2.p, 1.0);
    EXPECT_TRUE(headlessWritePng(pngPath("still-2-02").c_str()));
    clearFrame();
    OwnRecord w3(Words3), w4(Words4), w5(Words5), w6(Words6);
    for (WordParams* p : {&w3.p, &w4.p, &w5.p, &w6.p})
        renderRecord(*p, 1.0);
    EXPECT_TRUE(headlessWritePng(pngPath("still-2-20").c_str()));
}

// A 4x4 matrix in GL's column-major order, multiplied in double.
using Matrix = std::array<double, 16>;

Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                m[column * 4 + row] += a[k * 4 + row] * b[column * 4 + k];
    return m;
}

Matrix rotation(double degrees, int axis) {
    const double r = degrees * 3.14159265358979323846 / 180, c = std::cos(r), s = std::sin(r);
    const int u = (axis + 1) % 3, v = (axis + 2) % 3; // the plane turned, u toward v
    Matrix m{};
    m[0] = m[5] = m[10] = m[15] = 1;
    m[u * 4 + u] = c, m[u * 4 + v] = s;
    m[v * 4 + u] = -s, m[v * 4 + v] = c;
    return m;
}

Matrix readMatrix(GLenum which) {
    GLfloat m[16];
    glGetFloatv(which, m);
    Matrix out;
    for (int i = 0; i < 16; ++i)
        out[static_cast<size_t>(i)] = m[i];
    return out;
}

TEST_F(WordsScene, RenderFoldsTheCameraIntoTheProjectionAndSetsItsOwnBlending) {
    // State a scene before it might leave, all of it the opposite of what the line needs.
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_ONE, GL_ZERO);
    glMatrixMode(GL_TEXTURE);

    OwnRecord line(Words16); // rotation -10, -26, 7 and offset -50, 0, 0; no depth test
    renderRecord(line.p, 2.0);

    // Perspective of 70 degrees at aspect 4/3 from 0.01 to 50, then the turns about x, y and z in
    // that order, then the camera offset.
    const double f = 1 / std::tan(35 * 3.14159265358979323846 / 180), nearPlane = 0.01, farPlane = 50;
    Matrix perspective{};
    perspective[0]  = f / 1.3333333730697632;
    perspective[5]  = f;
    perspective[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
    perspective[11] = -1;
    perspective[14] = 2 * farPlane * nearPlane / (nearPlane - farPlane);
    Matrix offset{};
    offset[0] = offset[5] = offset[10] = offset[15] = 1;
    offset[12]                                      = -50;
    const Matrix expected                           = multiply(
                                  multiply(multiply(multiply(perspective, rotation(-10, 0)), rotation(-26, 1)), rotation(7, 2)),
                                  offset);
    const Matrix projection = readMatrix(GL_PROJECTION_MATRIX);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(projection[i], expected[i], 1e-4 * (1 + std::fabs(expected[i]))) << "element " << i;

    GLint mode = 0, source = 0, destination = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLfloat color[4];
    glGetFloatv(GL_CURRENT_COLOR, color);
    EXPECT_FLOAT_EQ(color[0], 0.91f);
    EXPECT_FLOAT_EQ(color[1], 0.78f);
    EXPECT_FLOAT_EQ(color[2], 0.26f);
    EXPECT_FLOAT_EQ(color[3], 0.9f);

    OwnRecord still(Words1); // the still words test depth
    renderRecord(still.p, 2.0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(WordsScene, EachCellSitsAtItsXOnTheWaveAndIsScaledAboutItsOwnOrigin) {
    // The modelview matrix after a render holds the last cell's placement, from the record as it
    // was before the advance.
    struct Case {
        float offset, phase;
    };
    for (const Case c : {Case{0, 0}, Case{-0.45f, 1.3f}, Case{-1.69f, 40.7f}}) {
        OwnRecord word(Words9); // 7 cells: spacing 1.7, scale 0.8, wave 0.6 rad per unit, 0.12 high, 1 deep
        word.p.offset = c.offset;
        word.p.phase  = c.phase;
        renderRecord(word.p, 0.0);
        const float x          = 6.0f * 1.7f + c.offset;
        const float s          = std::sin(x * 0.6f + c.phase);
        const Matrix modelview = readMatrix(GL_MODELVIEW_MATRIX);
        EXPECT_FLOAT_EQ(static_cast<float>(modelview[12]), x);
        EXPECT_FLOAT_EQ(static_cast<float>(modelview[13]), s * 0.12f);
        EXPECT_FLOAT_EQ(static_cast<float>(modelview[14]), s * 1.0f - 15);
        EXPECT_FLOAT_EQ(static_cast<float>(modelview[0]), 0.8f);
        EXPECT_FLOAT_EQ(static_cast<float>(modelview[5]), 0.8f);
        EXPECT_FLOAT_EQ(static_cast<float>(modelview[10]), 0.8f);
        EXPECT_EQ(modelview[1], 0.0);
        EXPECT_EQ(modelview[4], 0.0);
    }
}

// Pixels on the frame's outermost rows and columns that differ from the background.
int pixelsOnTheBorder(const std::vector<uint8_t>& rgba) {
    auto differs = [&](int x, int y) { return rgba[static_cast<size_t>(y * HeadlessWidth + x) * 4] != 43; };
    int count    = 0;
    for (int x = 0; x < HeadlessWidth; ++x)
        count += differs(x, 0) + differs(x, HeadlessHeight - 1);
    for (int y = 0; y < HeadlessHeight; ++y)
        count += differs(0, y) + differs(HeadlessWidth - 1, y);
    return count;
}

TEST_F(WordsScene, WavingWordsStayWholeOnScreenAsTheyWave) {
    const WordParams* records[] = {&Words7, &Words8, &Words9, &Words10};
    for (const WordParams* from : records) {
        OwnRecord word(*from);
        // Two seconds of waving, ten frames a second: the word never reaches the frame's edge.
        for (int frame = 0; frame < 20; ++frame) {
            clearFrame();
            renderRecord(word.p, 20.0 + frame * 0.1);
            ASSERT_EQ(pixelsOnTheBorder(readPicture()), 0) << from->text << " reaches the frame's edge";
        }
        EXPECT_GT(drawnPixels(readPicture()), 300 * word.p.glyphCount) << from->text;
    }
    clearFrame();
    OwnRecord w7(Words7), w8(Words8), w9(Words9), w10(Words10);
    for (WordParams* p : {&w7.p, &w8.p, &w9.p, &w10.p})
        renderRecord(*p, 23.0);
    EXPECT_TRUE(headlessWritePng(pngPath("waving-4-40").c_str()));
}

TEST_F(WordsScene, EchoAndLongLinesScrollTheirTexts) {
    // The echo: five copies on one window, run at 60 frames a second until its phrase is in view.
    char echo[12]      = {};
    OwnRecord copies[] = {OwnRecord(Words11), OwnRecord(Words12), OwnRecord(Words13), OwnRecord(Words14),
                          OwnRecord(Words15)};
    for (OwnRecord& c : copies)
        c.p.window = echo;
    for (int frame = 0; frame <= 70; ++frame) {
        clearFrame();
        for (OwnRecord& c : copies)
            renderRecord(c.p, 30.0 + frame / 60.0);
    }
    for (const OwnRecord& c : copies)
        EXPECT_EQ(c.p.position, copies[0].p.position);
    EXPECT_GT(drawnPixels(readPicture()), 3000);
    EXPECT_TRUE(headlessWritePng(pngPath("echo-4-50").c_str()));

    // The long lines share a window; the second starts with what the first left.
    char longWindow[56] = {};
    OwnRecord first(Words16), second(Words17);
    first.p.window  = longWindow;
    second.p.window = longWindow;
    for (int frame = 0; frame <= 8 * 30; ++frame) {
        clearFrame();
        renderRecord(first.p, 60.0 + frame / 30.0);
    }
    EXPECT_GT(drawnPixels(readPicture()), 3000);
    EXPECT_TRUE(headlessWritePng(pngPath("long-13-30").c_str()));
    const std::string left(longWindow, 56);
    clearFrame();
    renderRecord(second.p, 100.0); // its first frame draws the first line's window, then steps
    EXPECT_GT(drawnPixels(readPicture()), 3000);
    EXPECT_EQ(second.p.position, 1);
    EXPECT_NE(std::string(longWindow, 56), left);
    for (int frame = 1; frame <= 12 * 30; ++frame) {
        clearFrame();
        renderRecord(second.p, 100.0 + frame / 30.0);
    }
    EXPECT_TRUE(headlessWritePng(pngPath("long-15-30").c_str()));
}

} // namespace

namespace {

// Every glyph drawn alone at the smallest size the show uses (scale 0.8, as the waving words), at the
// middle of the frame, as a bitmap of the covered pixels of the box round the middle that holds it.
constexpr int BoxLeft = 240, BoxTop = 180, BoxWidth = 160, BoxHeight = 90; // pixels

std::vector<uint8_t> glyphBitmap(unsigned char code) {
    char cell[1]              = {static_cast<char>(code)};
    WordParams p              = Words8;
    p.window                  = cell;
    p.glyphCount              = 1;
    p.phaseRate               = 0;
    p.waveHeight              = 0;
    p.cameraOffsetX           = 0;
    p.cameraOffsetY           = 0;
    static const Color4 white = {1, 1, 1, 1};
    p.color                   = &white;
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderRecord(p, 0.0);
    const std::vector<uint8_t> rgba = readPicture();
    long outside                    = 0;
    for (int y = 0; y < HeadlessHeight; ++y)
        for (int x = 0; x < HeadlessWidth; ++x)
            if (x < BoxLeft || x >= BoxLeft + BoxWidth || y < BoxTop || y >= BoxTop + BoxHeight)
                outside += rgba[static_cast<size_t>(y * HeadlessWidth + x) * 4] > 127;
    EXPECT_EQ(outside, 0) << "'" << static_cast<char>(code) << "' reaches out of its box";
    std::vector<uint8_t> bitmap(static_cast<size_t>(BoxWidth * BoxHeight));
    for (int y = 0; y < BoxHeight; ++y)
        for (int x = 0; x < BoxWidth; ++x)
            bitmap[static_cast<size_t>(y * BoxWidth + x)] =
                rgba[static_cast<size_t>((BoxTop + y) * HeadlessWidth + BoxLeft + x) * 4] > 127;
    return bitmap;
}

} // namespace

TEST_F(WordsScene, EveryGlyphDrawsAPictureOfItsOwnAtTheSmallestSize) {
    SceneWords.init(nullptr);
    const std::string drawable = "!.:abcdefghijklmnopqrstuvwxyz";
    std::vector<std::vector<uint8_t>> bitmaps;
    for (char c : drawable) {
        bitmaps.push_back(glyphBitmap(static_cast<unsigned char>(c)));
        const long covered = std::count(bitmaps.back().begin(), bitmaps.back().end(), uint8_t{1});
        EXPECT_GT(covered, c == '.' ? 20 : 60) << "'" << c << "' covers too little to read";
    }
    double closest = 1;
    std::string closestPair;
    for (size_t a = 0; a < bitmaps.size(); ++a)
        for (size_t b = a + 1; b < bitmaps.size(); ++b) {
            long differ = 0, either = 0;
            for (size_t i = 0; i < bitmaps[a].size(); ++i) {
                differ += bitmaps[a][i] != bitmaps[b][i];
                either += bitmaps[a][i] || bitmaps[b][i];
            }
            const double share = static_cast<double>(differ) / static_cast<double>(either);
            if (share < closest)
                closest = share, closestPair = std::string{drawable[a], drawable[b]};
        }
    // Even the nearest pair differs in a clear share of its pixels.
    EXPECT_GT(closest, 0.05) << "\"" << closestPair << "\" look alike";
    std::printf("closest glyphs: \"%s\", %.1f%% of their pixels differ\n", closestPair.c_str(),
                100 * closest);
}
