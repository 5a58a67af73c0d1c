// Tests of the hyperboloid scene: its field, the one polygonization at the
// first render, the spin that the previous render's speed drives, the speed
// rules of the song position, the GL state it leaves and where its wireframe
// lands in the picture.
#include "scenes/SceneField.h"

#include <gtest/gtest.h>

#include "platform/gl/GlHeaders.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/Polygonize.h"
#include "platform/headless/HeadlessContext.h"
#include "tests/scenes/ScenePicture.h"

namespace {

// The scene keeps one global state, reached through fieldState(), which carries the triangles,
// spin angle, speed and last time from one render to the next. Pure checks call
// fillHyperboloidField and applySpinRules directly, while the GL tests go through init and this
// helper, then inspect that state, the GL settings or the pixels read back. Because a render turns
// the shape by the speed left from the previous one and only then applies the rules for its song
// position, the order and times of the render calls matter.
void render(int32_t order, int32_t row, double seconds) {
    SceneField.render(ScriptEntry{&SceneField, 6, 24, 14, 63, nullptr}, ShowTime{order, row, seconds});
}

TEST(FieldScene, HyperboloidFieldHoldsWholeNumbersWith52SamplesAtTheLevel) {
    // The expected numbers fit 4 * dx * dx + 8 * dy * dz, with each d being the sample index minus
    // 16. The extremes follow: dx 0, dy -16, dz 15 gives -1920, and all three at -16 give 3072.
    std::vector<float> values(PolygonizeSampleCount);
    fillHyperboloidField(values.data());
    auto at = [&](int x, int y, int z) { return values[x + 32 * (y + 32 * z)]; };
    EXPECT_EQ(at(6, 19, 1), 40.0f); // 4 * 100 + 8 * 3 * -15
    EXPECT_EQ(at(16, 16, 16), 0.0f);
    EXPECT_EQ(at(0, 0, 0), 4 * 256 + 8 * 256);
    EXPECT_EQ(*std::min_element(values.begin(), values.end()), -1920.0f);
    EXPECT_EQ(*std::max_element(values.begin(), values.end()), 3072.0f);
    // The level's samples are compared exactly, which works because whole numbers of this size
    // have no rounding error in a float.
    EXPECT_EQ(std::count(values.begin(), values.end(), 40.0f), 52);
    EXPECT_TRUE(std::all_of(values.begin(), values.end(), [](float v) { return v == std::floor(v); }));
}

// Calls the rules without GL or a clock, so each row is one step from a known speed. From order 7
// the result no longer depends on the speed before: at 8:30 a speed of -127 gives 48 - 2 * 175 =
// -302, not -127 - 350. Only the brake at 6:59 and later accumulates, so its outcome depends on
// how many renders fall in those rows.
TEST(FieldScene, SpeedRulesFollowTheSongPositionInOrder) {
    struct Case {
        float before;
        int32_t order, row;
        float after;
    };
    // clang-format off
    const Case cases[] = {
        { -14.0f,  6, 24,  -14.0f},   // no rule before 6:58
        { -14.0f,  6, 57,  -14.0f},
        { -14.0f,  6, 58, 1770.0f},   // 1: the fast spin
        {1770.0f,  6, 59, 1620.0f},   // 2: brakes by 150 a render
        {-330.0f,  6, 63, -480.0f},
        {-480.0f,  7,  0,   48.0f},   // 3: steady from order 7
        {  48.0f,  7, 40,   48.0f},
        {  48.0f,  8, 28,   48.0f},
        {  48.0f,  8, 29, -127.0f},   // 5: (row - 28) * 175 off 48
        {-127.0f,  8, 30, -302.0f},
        {  48.0f,  8, 32, -652.0f},
        {-652.0f,  8, 33,   48.0f},
        {  48.0f,  9, 37,   48.0f},
        {  48.0f,  9, 38,   48.0f},   // 4: (row - 38) * 130 off 48
        {  48.0f,  9, 39,  -82.0f},
        {  48.0f,  9, 41, -342.0f},
        {-342.0f,  9, 42,   48.0f},
        {  48.0f, 10,  5,   48.0f},
        {  48.0f, 11,  0,  128.0f},   // 6: turns every 16 rows
        {  48.0f, 12, 16,  128.0f},
        {  48.0f, 12, 17, -128.0f},
        {  48.0f, 12, 32, -128.0f},
        {  48.0f, 12, 33,  128.0f},
        {  48.0f, 12, 48,  128.0f},
        {  48.0f, 12, 49, -128.0f},
        {  48.0f, 14, 63, -128.0f},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(applySpinRules(c.before, c.order, c.row), c.after) << c.order << ":" << c.row;
}

// Gives each GL test a freshly initialised scene, since the state is global and would otherwise
// carry the angle, speed and triangles of the test before.
class FieldSceneGL : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(headlessOpen()) << "no headless GL context";
        SceneField.init(nullptr);
        // Both buffers must exist here, because a render without either one draws nothing and the
        // tests below would fail for the wrong reason.
        ASSERT_NE(fieldState().field, nullptr);
        ASSERT_NE(fieldState().triangles, nullptr);
    }
};

// Reads the triangle buffer as three points per triangle. With 32 samples along an axis the cells
// span 0 to 31, so a point outside that range can't come from interpolating between neighbouring
// samples.
TEST_F(FieldSceneGL, FirstRenderPolygonizes14112TrianglesInsideTheCubeOnceForTheWholeRun) {
    EXPECT_EQ(fieldState().triangleCount, 0);
    render(6, 24, 44.0);
    ASSERT_EQ(fieldState().triangleCount, 14112);
    const Point3* points = fieldState().triangles;
    for (int32_t i = 0; i < 14112 * 3; ++i) {
        const Point3& p = points[i];
        ASSERT_TRUE(p.x >= 0 && p.x <= 31 && p.y >= 0 && p.y <= 31 && p.z >= 0 && p.z <= 31) << i;
    }
    // Later renders draw the kept triangles.
    fieldState().triangles[0] = Point3{-5.0f, -5.0f, -5.0f};
    // A second polygonization would overwrite the planted point with one inside the cube, so its
    // survival shows that the buffer was left alone.
    render(6, 25, 44.1);
    EXPECT_EQ(fieldState().triangles[0].x, -5.0f);
    EXPECT_EQ(fieldState().triangleCount, 14112);
}

// The first render measures its time from 0 and turns at the initial speed of -14: 0 - (-14 * 80)
// = 1120, not reduced to a single turn. The rule for order 7 sets 48 only afterwards; applied
// first, it would have given -3840.
TEST_F(FieldSceneGL, FirstRenderAt80SecondsTurns1120Degrees) {
    render(7, 0, 80.0);
    EXPECT_EQ(fieldState().spinAngle, 1120.0f);
    EXPECT_EQ(fieldState().lastSeconds, 80.0f);
    EXPECT_EQ(fieldState().spinSpeed, 48.0f);
}

// The angle falls by speed times elapsed seconds, so a negative speed raises it. Each step checks
// the angle against the old speed and the stored speed against the new rule.
TEST_F(FieldSceneGL, EachRenderTurnsByThePreviousRendersSpeed) {
    render(6, 40, 50.0); // from 0 s at -14: 700 degrees
    EXPECT_EQ(fieldState().spinAngle, 700.0f);
    render(6, 58, 50.5); // still -14: +7; now 1770
    EXPECT_FLOAT_EQ(fieldState().spinAngle, 707.0f);
    EXPECT_EQ(fieldState().spinSpeed, 1770.0f);
    render(6, 59, 50.6); // 1770 for 0.1 s the other way: -177; now 1620
    // 50.6 has no exact binary form and the speed multiplies the tiny time error, hence a
    // tolerance here where the earlier whole numbers compare exactly.
    EXPECT_NEAR(fieldState().spinAngle, 530.0f, 0.01f);
    EXPECT_EQ(fieldState().spinSpeed, 1620.0f);
    render(6, 59, 50.6); // no time, no turn; the brake goes on
    EXPECT_NEAR(fieldState().spinAngle, 530.0f, 0.01f);
    EXPECT_EQ(fieldState().spinSpeed, 1470.0f);
}

// Takes away one buffer at a time and compares the whole picture before and after. The grey clear
// lets both lighter and darker drawing show up.
TEST_F(FieldSceneGL, DrawsNothingWhenEitherOfItsBuffersIsMissing) {
    FieldScene& field  = fieldState();
    float* samples     = field.field;
    Point3* triangles  = field.triangles;
    const bool takes[] = {true, false}; // the field or the triangle buffer
    for (bool takeField : takes) {
        field.field     = takeField ? nullptr : samples;
        field.triangles = takeField ? triangles : nullptr;
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const std::vector<uint8_t> before = readPicture();
        render(7, 0, 50.0);
        const std::vector<uint8_t> after = readPicture();
        // The pointers go back before the checks, so the next pass and later tests find the
        // scene's own buffers again.
        field.field = samples, field.triangles = triangles;
        EXPECT_TRUE(after == before) << (takeField ? "drawn without its field"
                                                   : "drawn without its triangles");
        // A skipped render must not count as the first one: the count stays 0, which leaves the
        // polygonization to the render after the loop.
        EXPECT_EQ(field.triangleCount, 0);
    }
    render(7, 0, 50.0); // with both back, the first render polygonizes
    EXPECT_EQ(field.triangleCount, 14112);
}

TEST_F(FieldSceneGL, LeavesLineModeWithAlphaBlendingAndItsMatrices) {
    // Each switch starts opposite to the state expected below, so a check passes only if the
    // render itself sets it.
    glEnable(GL_CULL_FACE), glEnable(GL_ALPHA_TEST), glDisable(GL_BLEND);
    render(7, 0, 30.0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint source = 0, destination = 0, polygonMode[2] = {};
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(polygonMode[0], GL_LINE);
    EXPECT_EQ(polygonMode[1], GL_LINE);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    float m[16], p[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // Elements 12 to 14 of a column-major matrix are its translation: 10 right, 10 down and 16 in
    // front of the eye.
    EXPECT_FLOAT_EQ(m[12], 10.0f);
    EXPECT_FLOAT_EQ(m[13], -10.0f);
    EXPECT_FLOAT_EQ(m[14], -16.0f);
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    EXPECT_NEAR(p[5], 1.0f, 1e-5f);                                              // 90 degrees vertical
    EXPECT_NEAR(p[0], 0.75f, 1e-5f);                                             // aspect 4/3
    // Elements 14 and 10 are 2 * far * near and far + near over the same divisor, near - far, so
    // their quotient drops it and leaves about 0.02.
    EXPECT_NEAR(p[14] / p[10], 2.0f * 200.0f * 0.01f / (200.0f + 0.01f), 1e-5f); // near 0.01, far 200
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Averages the positions of all lit pixels, each counting once whatever its brightness, to find
// the middle of the drawn shape.
TEST_F(FieldSceneGL, WireframeIsPaleBlueAndLiesRightOfAndBelowTheCentre) {
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    render(7, 0, 33.0);
    const std::vector<uint8_t> rgba = readPicture();
    double lit = 0, x = 0, y = 0, red = 0, green = 0, blue = 0;
    for (int32_t row = 0; row < HeadlessHeight; ++row)
        for (int32_t column = 0; column < HeadlessWidth; ++column) {
            const uint8_t* c = &rgba[(static_cast<size_t>(row) * HeadlessWidth + column) * 4];
            // On the black clear, a pixel with any colour belongs to a line. Alpha is left out
            // because the clear already sets it to full.
            if (c[0] + c[1] + c[2] == 0)
                continue;
            ++lit, x += column, y += row, red += c[0], green += c[1], blue += c[2];
        }
    // Stops the test before the divisions below if too little was drawn, which also rules out
    // dividing by zero.
    ASSERT_GT(lit, 10000);
    EXPECT_GT(x / lit, 360.0); // right of the centre
    EXPECT_GT(y / lit, 280.0); // below it: rows run top down
    // The sums cover the same pixels, so comparing them is the same as comparing average colours.
    EXPECT_GT(blue, green);
    EXPECT_GT(green, red);
}

} // namespace
