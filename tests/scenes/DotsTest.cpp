// Tests of the dot flower scene: the noise, the kick over the first rows of its order, which points of a
// chain it draws, and frames rendered on a real GL context (written as PNGs beside the build for a look).
#include "scenes/SceneDots.h"

#include "platform/gl/GlHeaders.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/FlowerModel.h"
#include "data/ShowRecords.h"
#include "geometry/Subdivide.h"
#include "platform/headless/HeadlessContext.h"
#include "scenes/SceneRings.h"
#include "tests/geometry/GeometryFixtures.h"
#include "tests/scenes/ScenePicture.h"

namespace {

struct Drawn {
    float x, y, z;
};

std::vector<Drawn> drawnPoints(const SampleLevel* chain) {
    std::vector<Drawn> points;
    forEachDrawnPoint(chain, [&](float x, float y, float z) { points.push_back({x, y, z}); });
    return points;
}

} // namespace

TEST(DotsNoise, HashNoiseGivesItsKnownValuesAndStaysInUnitRange) {
    const double expected[] = {0.3591045, 0.3868135, 0.6468164, 0.3714074, 0.7928804};
    for (int32_t x = 0; x < 5; ++x) {
        EXPECT_NEAR(expected[x], hashNoise(x), 5e-8) << "x = " << x;
    }
    const int32_t far[] = {-1, -12345, 1 << 30, INT32_MAX, INT32_MIN, 28812 * 3};
    for (int32_t x : far) {
        EXPECT_GT(hashNoise(x), 0.0) << "x = " << x;
        EXPECT_LE(hashNoise(x), 1.0) << "x = " << x;
    }
    std::vector<int32_t> renewing;
    for (int32_t row = 0; row < 64; ++row) {
        if (hashNoise(row) > 0.5) {
            renewing.push_back(row);
        }
    }
    const std::vector<int32_t> expectedRows = {2,  4,  6,  7,  10, 11, 15, 16, 18, 19, 20, 21, 26, 28,
                                               32, 34, 35, 39, 40, 44, 45, 49, 52, 53, 56, 57, 58, 62};
    EXPECT_EQ(expectedRows, renewing);
}

// Frames at 60 per second over the first rows of order 15: rows 0 and 1 keep the starting kick, which
// lifts the flower on three frames and shrinks to a third each time; row 2 renews it to zero or less.
TEST(DotsKick, StartingKickLiftsThreeFramesThenRowTwoRenewsItBelowZero) {
    float kick = DotsStartKick;
    struct Frame {
        int32_t row;
        double seconds;
        float lift;  // expected
        float after; // kick after the frame
    };
    const float lift0    = static_cast<float>(0.3591045 * 10.0);
    const Frame frames[] = {
        {0, 97.00, lift0, 10.0f * 0.3333333432674408f},
        {0, 97.02, static_cast<float>(hashNoise(0) * (10.0f * 0.3333333432674408f)),
         10.0f * 0.3333333432674408f * 0.3333333432674408f},
        {1, 97.03, static_cast<float>(hashNoise(0) * (10.0f * 0.3333333432674408f * 0.3333333432674408f)),
         10.0f * 0.3333333432674408f * 0.3333333432674408f * 0.3333333432674408f},
        {1, 97.05, 0.0f, 10.0f * 0.3333333432674408f * 0.3333333432674408f * 0.3333333432674408f},
        {2, 97.10, 0.0f, static_cast<float>((hashNoise(97) - 1) * 40)},
        {3, 97.20, 0.0f, static_cast<float>((hashNoise(97) - 1) * 40)},
        {4, 98.30, 0.0f, static_cast<float>((hashNoise(98) - 1) * 40)},
    };
    for (const Frame& f : frames) {
        const float lift = applyKick(kick, f.row, f.seconds, 0.8f);
        EXPECT_FLOAT_EQ(f.lift, lift) << "row " << f.row << " at " << f.seconds << " s";
        EXPECT_FLOAT_EQ(f.after, kick) << "row " << f.row << " at " << f.seconds << " s";
    }
    EXPECT_NEAR(3.591045, frames[0].lift, 1e-5);
    EXPECT_NEAR(1.197015, frames[1].lift, 1e-5);
    EXPECT_NEAR(0.399005, frames[2].lift, 1e-5);
    EXPECT_LE(kick, 0.0f);
    EXPECT_GT(kick, -40.0f);
}

TEST(DotsKick, AKickOfExactlyOneHalfDoesNotLift) {
    float kick = 0.5f;
    EXPECT_EQ(0.0f, applyKick(kick, 0, 5.0, 0.0f));
    EXPECT_EQ(0.5f, kick);
    kick = std::nextafter(0.5f, 1.0f);
    EXPECT_GT(applyKick(kick, 0, 5.0, 0.0f), 0.0f);
    // The sway is truncated toward zero: anything within (-1, 1) takes the noise of 0.
    kick = 3.0f;
    EXPECT_FLOAT_EQ(static_cast<float>(hashNoise(0) * 3.0), applyKick(kick, 1, 5.0, -0.84f));
}

TEST(DotsDrawing, EachDepthDrawsItsBoundOfTheDeepestLevel) {
    struct Case {
        float doubledArea; // of the seed, a right triangle with legs 1 and this
        int32_t deepest;
        int32_t stored; // points in the deepest level
        int32_t drawn;
    };
    const Case cases[] = {
        {0.0f, 0, 2, 1},     // levelCapacity(1) = 1: the centroid alone
        {0.3f, 3, 18, 18},   // bound 66 floats: all 18
        {1.0f, 4, 72, 67},   // bound 201 floats: 67 of 72
        {2.0f, 5, 108, 108}, // bound 606 floats: the 108 stored
        {4.0f, 6, 432, 432}, // bound 1821 floats: the 432 stored
    };
    for (const Case& c : cases) {
        const Chain chain(sampleTriangle({0, 0, 0}, {1, 0, 0}, {0, c.doubledArea, 0}, DotsThreshold));
        ASSERT_EQ(c.deepest + 1, chainLength(chain.head)) << "S = " << c.doubledArea;
        const SampleLevel* last = deepestLevel(chain.head);
        ASSERT_EQ(3 * c.stored, last->count);
        const std::vector<Drawn> points = drawnPoints(chain.head);
        ASSERT_EQ(static_cast<size_t>(c.drawn), points.size()) << "S = " << c.doubledArea;
        for (int32_t k = 0; k < c.drawn; ++k) {
            EXPECT_EQ(last->items[3 * k] + static_cast<float>(0.05 * hashNoise(3 * k)), points[k].x);
            EXPECT_EQ(last->items[3 * k + 1] + static_cast<float>(0.05 * hashNoise(3 * k + 1)), points[k].y);
            EXPECT_EQ(last->items[3 * k + 2] + static_cast<float>(0.05 * hashNoise(3 * k + 2)), points[k].z);
        }
    }
}

TEST(DotsDrawing, PointZeroOfEveryFaceMovesByTheSameOffsets) {
    const float dx = static_cast<float>(0.05 * 0.3591045), dy = static_cast<float>(0.05 * 0.3868135),
                dz = static_cast<float>(0.05 * 0.6468164);
    EXPECT_NEAR(dx, pointOffset(0), 1e-8);
    EXPECT_NEAR(dy, pointOffset(1), 1e-8);
    EXPECT_NEAR(dz, pointOffset(2), 1e-8);
    const Chain small(sampleTriangle({1, 2, 3}, {1.5f, 2, 3}, {1, 2.5f, 3}, DotsThreshold));
    const Chain large(sampleTriangle({-4, 0, 1}, {0, 0, 1}, {-4, 1, 1}, DotsThreshold));
    for (const Chain* chain : {&small, &large}) {
        const float* stored = deepestLevel(chain->head)->items;
        const Drawn first   = drawnPoints(chain->head).front();
        EXPECT_EQ(stored[0] + pointOffset(0), first.x);
        EXPECT_EQ(stored[1] + pointOffset(1), first.y);
        EXPECT_EQ(stored[2] + pointOffset(2), first.z);
    }
}

// A last level whose array holds exactly its count of floats, fewer than the bound asks for: the drawing
// stops at the count (the sanitizer build would catch a read past it).
TEST(DotsDrawing, NoFloatPastTheDeepestLevelsCountIsRead) {
    float top[6]    = {0, 0, 0, 1, 1, 1};
    float middle[3] = {2, 2, 2};
    auto* deepest   = static_cast<float*>(std::malloc(9 * sizeof(float)));
    for (int32_t i = 0; i < 9; ++i) {
        deepest[i] = static_cast<float>(10 + i);
    }
    SampleLevel level2 = {deepest, 9, nullptr};
    SampleLevel level1 = {middle, 3, &level2};
    SampleLevel level0 = {top, 6, &level1};
    ASSERT_EQ(21, levelCapacity(3)); // the bound would allow 7 points
    const std::vector<Drawn> points = drawnPoints(&level0);
    ASSERT_EQ(3u, points.size());
    EXPECT_EQ(16.0f + pointOffset(6), points[2].x);
    std::free(deepest);
}

TEST(DotsDrawing, TheFlowerDraws28812PointsAFrame) {
    SampleLevel* chains[FlowerFaceCount];
    sampleFlower(chains);
    int64_t total           = 0;
    int32_t facesDrawing[3] = {0, 0, 0}; // faces drawing 67, 108 and 432 points
    for (SampleLevel* chain : chains) {
        const size_t n = drawnPoints(chain).size();
        total += static_cast<int64_t>(n);
        facesDrawing[0] += n == 67;
        facesDrawing[1] += n == 108;
        facesDrawing[2] += n == 432;
        releaseSampleChain(chain);
    }
    EXPECT_EQ(28812, total);
    EXPECT_EQ(48, facesDrawing[0]);
    EXPECT_EQ(81, facesDrawing[1]);
    EXPECT_EQ(39, facesDrawing[2]);
}

namespace {

// Renders frames of the scene on the headless picture, as entry 46 of the show.
class DotsFrames : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(headlessOpen());
        SceneDots.init(nullptr);
        SceneDots.init(nullptr); // repeated inits, as the show's init pass allows, change nothing
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_BLEND);
    }

    void fill(float grey) {
        glClearColor(grey, grey, grey, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // One frame of the entry alone, over the GL state as it stands.
    static void renderEntry(int32_t row, double seconds) {
        const ScriptEntry entry = {&SceneDots, 15, 0, 16, 63, nullptr};
        SceneDots.render(entry, ShowTime{15, row, seconds});
    }

    // One frame with the depth test off, as the ring entries drawn before it leave every frame of the
    // show; returns the lift the frame applied, read back from the modelview matrix.
    float render(int32_t row, double seconds) {
        glDisable(GL_DEPTH_TEST);
        renderEntry(row, seconds);
        float m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        // The flower's centre (3.4, 0, 0) lands at (0, lift - 1, sway - 12).
        return m[1] * FlowerCentreX + m[13] + 1.0f;
    }

    static std::string picturePath(const char* name) { return std::string(QELV_BINARY_DIR) + "/" + name; }
};

} // namespace

TEST_F(DotsFrames, FrameDarkensTheOldPictureAndAddsTheFlowerAsFaintPoints) {
    // The first frames of the order: the scene's kick lifts the flower (by 3.59, 1.20 and 0.40 units on
    // the scene's first three frames) until row 2 renews it.
    const int32_t rows[]   = {0, 0, 1, 2};
    const double seconds[] = {96.0, 96.02, 96.04, 96.3};
    for (int32_t f = 0; f < 4; ++f) {
        float kick       = dotsKick();
        const float turn = static_cast<float>(std::sin(static_cast<double>(static_cast<float>(seconds[f]))));
        const float sway = static_cast<float>(std::sin(static_cast<double>(turn)));
        const float lift = applyKick(kick, rows[f], seconds[f], sway);
        EXPECT_NEAR(lift, render(rows[f], seconds[f]), 1e-4) << "frame " << f;
        EXPECT_EQ(kick, dotsKick()) << "frame " << f;
    }
    EXPECT_LE(dotsKick(), 0.5f);

    fill(0.5f);
    EXPECT_NEAR(0.0f, render(5, 101.0), 1e-5); // row 5 keeps the renewed kick, which no longer lifts
    ASSERT_TRUE(headlessWritePng(picturePath("dots-frame.png").c_str()));

    const std::vector<uint8_t> rgba = readPicture();
    const int32_t veiled = static_cast<int32_t>(std::lround(0.7 * 127.5)); // 0.5 grey under alpha 0.3 black
    int32_t lit          = 0;
    int64_t sumX = 0, sumY = 0;
    for (int32_t y = 0; y < HeadlessHeight; ++y) {
        for (int32_t x = 0; x < HeadlessWidth; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * HeadlessWidth + x) * 4];
            ASSERT_GE(p[0], veiled - 2) << x << "," << y; // nothing is darker than the veil leaves it
            if (p[2] > veiled + 6) {
                ++lit;
                sumX += x;
                sumY += y;
                EXPECT_GE(p[2], p[0]) << "points are bluish: " << x << "," << y;
            }
        }
    }
    const uint8_t* corner = &rgba[0];
    EXPECT_NEAR(veiled, corner[0], 1);
    EXPECT_NEAR(veiled, corner[2], 1);
    // Thousands of pixels brightened, centred on the picture (the flower sits 12 units in front of the eye).
    EXPECT_GT(lit, 5000);
    EXPECT_LT(lit, HeadlessWidth * HeadlessHeight / 3);
    EXPECT_NEAR(320, static_cast<double>(sumX / lit), 80);
    EXPECT_NEAR(240, static_cast<double>(sumY / lit), 80);
}

// The scene leaves the depth test before its veil as the earlier entries of the frame leave it. In the
// show the three ring entries drawn before it turn the test off, whatever the word entry left, and the
// points show; left on, the veil would write its depth at eye distance 1 and hide every point.
TEST_F(DotsFrames, VeilTakesTheDepthTestAsTheEntriesBeforeItLeaveIt) {
    struct Case {
        const char* name;
        bool ringsFirst; // the show's ring entries are drawn before the flower
        bool pointsShow;
    };
    const Case cases[] = {
        {"after the ring entries", true, true},
        {"alone, the depth test left on", false, false},
    };
    for (const Case& c : cases) {
        fill(0.0f);
        glEnable(GL_DEPTH_TEST);
        if (c.ringsFirst) {
            RingParams rings[] = {Rings1, Rings2, Rings3};
            for (RingParams& p : rings) {
                p.eventCount            = 0; // the show's event flags stay untouched
                const ScriptEntry entry = {&SceneRings, 15, 0, 16, 63, &p};
                SceneRings.render(entry, ShowTime{15, 3, 104.5});
            }
        }
        renderEntry(3, 104.5);
        const std::vector<uint8_t> rgba = readPicture();
        int32_t bluish                  = 0; // the rings are grey, the points bluish
        for (size_t i = 0; i < rgba.size(); i += 4) {
            bluish += rgba[i + 2] > rgba[i] + 2;
        }
        if (c.pointsShow) {
            EXPECT_GT(bluish, 5000) << c.name;
        } else {
            EXPECT_EQ(0, bluish) << c.name;
        }
    }
}

TEST_F(DotsFrames, FramesLeaveTrailsAndTheirStateBehind) {
    fill(0.0f);
    for (int32_t frame = 0; frame < 45; ++frame) {
        render(10 + frame / 8, 110.0 + frame / 60.0);
    }
    ASSERT_TRUE(headlessWritePng(picturePath("dots-trails.png").c_str()));
    const std::vector<uint8_t> rgba = readPicture();
    int32_t lit = 0, bright = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        lit += rgba[i + 2] > 8;
        bright += rgba[i + 2] > 64;
    }
    // Overlapping points pile up where the flower is dense: the veil holds a pixel at 1/0.3 of what one
    // frame adds.
    EXPECT_GT(lit, 5000);
    EXPECT_GT(bright, 100);

    GLint blendSrc = 0, blendDst = 0, polygonMode[2] = {0, 0};
    glGetIntegerv(GL_BLEND_SRC, &blendSrc);
    glGetIntegerv(GL_BLEND_DST, &blendDst);
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(GL_ONE, blendSrc);
    EXPECT_EQ(GL_ONE, blendDst);
    EXPECT_EQ(GL_FILL, polygonMode[0]);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLfloat pointSize = 0, colour[4] = {0, 0, 0, 0}, projection[16];
    glGetFloatv(GL_POINT_SIZE, &pointSize);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_EQ(3.0f, pointSize);
    EXPECT_NEAR(0.03, colour[0], 1e-6);
    EXPECT_NEAR(0.05, colour[2], 1e-6);
    EXPECT_NEAR(1.0, colour[3], 1e-6);
    EXPECT_NEAR(std::sqrt(3.0), projection[5], 1e-5);                // 60 degree field of view
    EXPECT_NEAR(std::sqrt(3.0) * 0.75, projection[0], 1e-5);         // aspect 4/3
    EXPECT_NEAR(-(200 + 0.01) / (200 - 0.01), projection[10], 1e-5); // near 0.01, far 200
}
