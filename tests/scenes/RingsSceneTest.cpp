// Tests of the ring scene on a real GL context: the shapes sit on rings at the radii the records
// give, the pattern turns by the spin rate every frame through the projection, an event flips the
// spin once for all records that share the fired flags, and the state the scene leaves behind.
#include "scenes/SceneRings.h"

#include "platform/gl/GlHeaders.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/RingShape.h"
#include "data/ShowRecords.h"
#include "platform/headless/HeadlessContext.h"
#include "tests/scenes/ScenePicture.h"

namespace {

class RingsScene : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(headlessOpen()); }

    static void render(RingParams& p, int32_t order, int32_t row) {
        const ScriptEntry entry = {&SceneRings, 1, 60, 2, 63, &p};
        SceneRings.render(entry, ShowTime{order, row, 0.0});
    }

    // The turn of the projection, in degrees, from its first column (x scale 2/20 before the turn).
    static double projectionTurn() {
        float m[16];
        glGetFloatv(GL_PROJECTION_MATRIX, m);
        return std::atan2(m[1] / (2.0 / 20.0), m[0] / (2.0 / 20.0)) * 180.0 / 3.14159265358979323846;
    }
};

// The colour at view point (x, y) of the 20 x 20 view, origin at the lower left.
const uint8_t* viewPixel(const std::vector<uint8_t>& rgba, double x, double y) {
    const int32_t px = static_cast<int32_t>(x / 20.0 * HeadlessWidth);
    const int32_t py = HeadlessHeight - 1 - static_cast<int32_t>(y / 20.0 * HeadlessHeight);
    return &rgba[(static_cast<size_t>(py) * HeadlessWidth + static_cast<size_t>(px)) * 4];
}

} // namespace

TEST_F(RingsScene, ShapesSitOnRingsAtTheirRadii) {
    clearAsTheShowDoes();
    RingParams p                  = Rings1; // rings at 3.2, 4.66, 6.12, 7.58 and 9.04
    p.alpha                       = 1.0f;
    p.spinRate                    = 0.0f;
    uint8_t fired[RingEventCount] = {};
    p.fired                       = fired;
    render(p, 3, 0);
    const std::vector<uint8_t> rgba = readPicture();
    headlessWritePng((std::string(QELV_BINARY_DIR) + "/rings-radii.png").c_str());
    const double radii[5] = {3.2, 4.66, 6.12, 7.58, 9.04};
    for (int32_t k = 0; k < 5; ++k) {
        // Ring k carries 10 + 2k shapes, the first at angle 0.3 k clockwise from the top; the shape
        // covers its own centre, and the view keeps the quarter of the rings between 0 and 90 degrees.
        const double step = 6.283184 / (10 + 2 * k);
        for (int32_t j = 0; j < 10 + 2 * k; ++j) {
            const double theta = 0.3 * k + j * step;
            const double x = std::sin(theta) * radii[k], y = std::cos(theta) * radii[k];
            if (x < 0.5 || y < 0.5)
                continue;
            EXPECT_EQ(255, viewPixel(rgba, x, y)[0]) << "ring " << k << ", shape " << j;
        }
    }
    // Inside the innermost ring and outside the outermost the background stays (a shape reaches
    // 1.675 from its centre along the ring's radius).
    for (double a = 0.1; a < 1.5; a += 0.2) {
        EXPECT_EQ(43, viewPixel(rgba, std::sin(a) * 1.3, std::cos(a) * 1.3)[0]) << "inside, angle " << a;
        EXPECT_EQ(43, viewPixel(rgba, std::sin(a) * 11.0, std::cos(a) * 11.0)[0]) << "outside, angle " << a;
    }
}

TEST_F(RingsScene, PatternTurnsBySpinRateEveryFrameThroughTheProjection) {
    RingParams p                  = Rings3; // 8.6 degrees a frame
    uint8_t fired[RingEventCount] = {};
    p.fired                       = fired;
    render(p, 3, 0);
    EXPECT_FLOAT_EQ(8.6f, p.angle);
    EXPECT_NEAR(8.6, projectionTurn(), 1e-4);
    render(p, 3, 0);
    render(p, 3, 1);
    EXPECT_FLOAT_EQ(8.6f * 3.0f, p.angle);
    EXPECT_NEAR(25.8, projectionTurn(), 1e-4);

    // The state left for the entries that follow.
    EXPECT_EQ(glSwitchesNow(), (GlSwitches{true, false, false, false}));
    EXPECT_EQ(vertexArrayNow(), static_cast<const void*>(RingShapeVertices));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(GL_MODELVIEW, mode);
}

TEST_F(RingsScene, EventFlipsTheSpinOnceForAllRecordsFromTheNextFrame) {
    RingParams first = Rings4, second = Rings5;
    uint8_t fired[RingEventCount] = {};
    first.fired = second.fired = fired;

    render(first, 2, 48);  // the event at 2:48: drawn at +8.9, then flipped
    render(second, 2, 48); // already spent: Rings 5 keeps its direction
    EXPECT_FLOAT_EQ(8.9f, first.angle);
    EXPECT_FLOAT_EQ(-8.9f, first.spinRate);
    EXPECT_FLOAT_EQ(14.1f, second.spinRate);
    EXPECT_EQ(1, fired[1]);

    render(first, 2, 48); // the same row again: the event does not fire twice
    EXPECT_FLOAT_EQ(0.0f, first.angle);
    EXPECT_FLOAT_EQ(-8.9f, first.spinRate);
    render(first, 2, 49);
    render(first, 2, 50); // the next event flips back
    EXPECT_FLOAT_EQ(-17.8f, first.angle);
    EXPECT_FLOAT_EQ(8.9f, first.spinRate);

    // Only exact positions count: 2:51 to 2:53 hold none, and a missed row is lost for good.
    render(first, 2, 53);
    render(first, 2, 55);
    EXPECT_FLOAT_EQ(8.9f, first.spinRate);
    EXPECT_EQ(0, fired[3]);
    EXPECT_EQ(0, fired[0]) << "1:52 was never drawn";

    // A record without events never turns round.
    RingParams none = Rings2;
    none.eventCount = 0;
    render(none, 2, 56);
    EXPECT_FLOAT_EQ(4.4f, none.spinRate);
    EXPECT_EQ(0, fired[4]);
}

TEST_F(RingsScene, InitKeepsTheTurnAndTheSpentEvents) {
    // A record goes on from its angle and direction, and a spent event stays spent, through inits.
    RingParams p                  = Rings4;
    uint8_t fired[RingEventCount] = {};
    p.fired                       = fired;
    render(p, 2, 48);
    unsigned char before[sizeof(RingParams)];
    std::memcpy(before, &p, sizeof p);
    SceneRings.init(&p);
    SceneRings.init(nullptr);
    EXPECT_EQ(0, std::memcmp(before, &p, sizeof p));
    EXPECT_FLOAT_EQ(-8.9f, p.spinRate);
    EXPECT_EQ(1, fired[1]);
}
