// Tests of the blob scene on a real GL context: the first render only starts
// the clock, the catch-up's steps between frames, the sprite phase, the GL
// state the scene leaves, and what its layers do to the picture (darken it by a
// tenth each, glow sprites add light).
#include "scenes/SceneBlobs.h"

#include <gtest/gtest.h>

#include "platform/gl/GlHeaders.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/Polygonize.h"
#include "platform/headless/HeadlessContext.h"
#include "tests/scenes/ScenePicture.h"

namespace {

// The tests drive the blob scene through its render entry or layer by layer through drawBlobLayer,
// then check the scene state, the pixels read back and the GL state. The scene lives in one shared
// object behind blobsState(), so the fixture runs init again before each test, and a test that
// alters a buffer pointer has to put it back. A first render only sets the clock, so tests of
// stepping render at least twice, and tests of one layer set lastStepTime to the frame's own time
// to keep the field still.
constexpr int32_t FieldSamples = 32 * 32 * 32;

void clearTo(float grey) {
    glClearColor(grey, grey, grey, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Calls the scene directly with one fixed script entry, so the test alone chooses the position and
// the seconds, which may even run backwards.
void render(int32_t order, int32_t row, double seconds) {
    SceneBlobs.render(ScriptEntry{&SceneBlobs, 7, 0, 14, 63, nullptr}, ShowTime{order, row, seconds});
}

// The field as stepBlobs leaves it after the given steps from an empty field.
std::vector<float> stepped(std::initializer_list<double> times, int32_t order, int32_t row) {
    ScalarGrid* field  = createScalarGrid(32, 32, 32);
    ScalarGrid* kernel = makeBallKernel(8);
    for (double t : times)
        stepBlobs(*field, *kernel, static_cast<float>(t), order, row);
    std::vector<float> values(field->values, field->values + FieldSamples);
    std::free(field->values), std::free(field), std::free(kernel->values), std::free(kernel);
    return values;
}

// Compares bit by bit, without tolerance: the scene must take the same steps, at the same float
// times and in the same order, as the replay. The expected vector must hold FieldSamples values.
bool fieldIs(const std::vector<float>& expected) {
    return std::memcmp(blobsState().field->values, expected.data(), FieldSamples * sizeof(float)) == 0;
}

class BlobsScene : public ::testing::Test {
  protected:
    // A fatal failure here skips the test body, so the tests can use the field and triangles
    // without checking them.
    void SetUp() override {
        ASSERT_TRUE(headlessOpen()) << "no headless GL context";
        SceneBlobs.init(nullptr);
        ASSERT_NE(blobsState().field, nullptr);
        ASSERT_NE(blobsState().triangles, nullptr);
    }
};

TEST_F(BlobsScene, FirstRenderOnlyStartsTheClockAndBothLayersDarkenThePictureByATenth) {
    clearTo(1.0f);
    // At 40 s, a catch-up counted from zero would take 800 steps of a twentieth; the empty field
    // below shows that none ran.
    render(7, 0, 40.0);
    EXPECT_EQ(blobsState().lastStepTime, 40.0);
    EXPECT_TRUE(fieldIs(std::vector<float>(FieldSamples, 0.0f)));
    EXPECT_EQ(blobsState().triangleCount, 0);

    const std::vector<uint8_t> picture = readPicture();
    const auto [low, high]             = std::minmax_element(picture.begin(), picture.end());
    // Two passes of 90 %: 255 * 0.81 = 206.6, give or take the rounding of each
    // pass.
    for (size_t i = 0; i < picture.size(); i += 4) {
        ASSERT_GE(picture[i], 204) << i / 4;
        ASSERT_LE(picture[i], 209) << i / 4;
    }
    // The extremes cover all four bytes of a pixel, while the loop checks only the first. A spread
    // of 51 lets a fourth byte of 255 stand beside colours as low as 204.
    EXPECT_LE(*high - *low, 255 - 204);
}

TEST_F(BlobsScene, EachFrameStepsOncePerStartedTwentiethFromThePreviousFrameAndTheSecondLayerNotAtAll) {
    render(7, 0, 40.0);
    render(7, 1, 40.12); // steps at 40.00, 40.05, 40.10
    EXPECT_TRUE(fieldIs(stepped({40.0, 40.05, 40.1}, 7, 1)));
    // The clock takes the frame's time, not the last step's 40.10, which is why the next frame
    // steps at 40.12.
    EXPECT_EQ(blobsState().lastStepTime, 40.12);

    render(7, 2, 40.13); // one step, at the previous frame's 40.12
    // The replay uses row 2 for the first three steps too, though the scene took them at row 1, so
    // the match also needs both rows to step alike.
    EXPECT_TRUE(fieldIs(stepped({40.0, 40.05, 40.1, 40.12}, 7, 2)));
    // Shows that the fourth step changes the field; without this, the check above could pass with
    // no step taken.
    EXPECT_FALSE(fieldIs(stepped({40.0, 40.05, 40.1}, 7, 2)));

    render(7, 2, 40.13); // no time has passed
    EXPECT_TRUE(fieldIs(stepped({40.0, 40.05, 40.1, 40.12}, 7, 2)));
}

TEST_F(BlobsScene, DrawsNothingWhenAnyOfItsBuffersIsMissing) {
    // A field that reaches both levels, so either layer would draw if it ran.
    for (int i = 0; i < 40; ++i)
        addGridAt(*blobsState().field, *blobsState().kernel, 12, 12, 12);
    const std::vector<float> field(blobsState().field->values, blobsState().field->values + FieldSamples);
    BlobScene& blobs   = blobsState();
    // The cases overwrite these pointers, so the originals are kept here to be restored after each
    // case; otherwise the next one would lack more than one buffer.
    uint16_t* glow     = blobs.glow.pixels;
    Point3* triangles  = blobs.triangles;
    ScalarGrid* kernel = blobs.kernel;
    struct Case {
        const char* missing;
        void (*take)(BlobScene&);
    };
    const Case cases[] = {
        {"glow pixels", [](BlobScene& s) { s.glow.pixels = nullptr; }},
        {"triangles", [](BlobScene& s) { s.triangles = nullptr; }},
        {"kernel", [](BlobScene& s) { s.kernel = nullptr; }},
    };
    for (const Case& c : cases) {
        c.take(blobs);
        // Mid grey shows both darkening and added light; on black, a darkening pass would go
        // unnoticed.
        clearTo(0.5f);
        const std::vector<uint8_t> before = readPicture();
        render(7, 0, 30.0);
        // The first render would only start the clock, so a second one 0.2 s later is needed for a
        // wrongly running scene to step the field.
        render(7, 1, 30.2);
        blobs.glow.pixels = glow, blobs.triangles = triangles, blobs.kernel = kernel;
        EXPECT_TRUE(readPicture() == before) << "drawn without its " << c.missing;
        EXPECT_TRUE(fieldIs(field)) << "stepped without its " << c.missing;
        EXPECT_EQ(blobs.spriteFrame, 0) << c.missing;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(BlobsScene, SpritePhaseAdvancesOnceAFrame) {
    EXPECT_EQ(blobsState().spriteFrame, 0);
    render(7, 0, 10.0);
    EXPECT_EQ(blobsState().spriteFrame, 1);
    render(7, 0, 10.02);
    render(7, 0, 10.04);
    EXPECT_EQ(blobsState().spriteFrame, 3);
}

TEST_F(BlobsScene, LeavesAdditiveBlendingWithDepthTestCullingAlphaTestAndTexturingOff) {
    // Sets the opposite of what is expected afterwards, so that the checks can't pass merely
    // because GL's defaults were never touched.
    glEnable(GL_DEPTH_TEST), glEnable(GL_CULL_FACE), glEnable(GL_ALPHA_TEST), glEnable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    render(7, 0, 12.0);
    render(7, 9, 12.5);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint source = 0, destination = 0, polygonMode[2] = {}, matrixMode = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_ONE);
    EXPECT_EQ(destination, GL_ONE);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(polygonMode[0], GL_FILL);
    EXPECT_EQ(polygonMode[1], GL_FILL);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    EXPECT_EQ(matrixMode, GL_MODELVIEW);
    // The sprite layer's modelview: 16 units in front of the eye, turned by 10
    // degrees a second.
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_NEAR(m[14], -16.0f, 1e-4f);
    // The matrix is stored by columns, so elements 0, 4 and 8 form the first row of the rotation;
    // unit length means that no scale is mixed in.
    EXPECT_NEAR(m[0] * m[0] + m[4] * m[4] + m[8] * m[8], 1.0f, 1e-5f);
    // At 12.5 s the turn is 125 degrees, which takes m[0] well below 1.
    EXPECT_LT(m[0], 1.0f - 1e-3f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(BlobsScene, TurnsTheSurfaceOnceAroundIn36Seconds) {
    render(7, 0, 36.0);
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_NEAR(m[0], 1.0f, 1e-4f);
    EXPECT_NEAR(m[5], 1.0f, 1e-4f);
    EXPECT_NEAR(m[10], 1.0f, 1e-4f);
    render(7, 0, 18.0);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // The axis has squared length 0.49 + 1 + 0.09 = 1.58, so half a turn gives m[5] = 2 / 1.58 -
    // 1, about 0.27.
    EXPECT_LT(m[5], 0.5f); // half a turn about (0.7, 1, 0.3) swings y well away
}

TEST_F(BlobsScene, GlowSpritesAddLightWhereTheFieldReachesNinetyAndTheWireLayerDrawsFaintLines) {
    // A pile of forty stamps in the middle of the field: its core is above 90.
    ScalarGrid& field = *blobsState().field;
    for (int i = 0; i < 40; ++i)
        addGridAt(field, *blobsState().kernel, 12, 12, 12);
    blobsState().lastStepTime = 20.0; // no catch-up in these frames
    const ShowTime time{7, 0, 20.0};

    // Counts the pixels with any colour and totals red and green afresh on each call. On a black
    // clear the darkening pass leaves nothing, so whatever is lit was added by the layer.
    auto litPixels = [](const std::vector<uint8_t>& picture, int64_t& red, int64_t& green) {
        int64_t lit = 0;
        red = green = 0;
        for (size_t i = 0; i < picture.size(); i += 4) {
            lit += picture[i] + picture[i + 1] + picture[i + 2] > 0;
            red += picture[i], green += picture[i + 1];
        }
        return lit;
    };
    int64_t red = 0, green = 0;

    clearTo(0.0f);
    drawBlobLayer(blobsState(), time, BlobLayers[1]);
    EXPECT_GT(blobsState().triangleCount, 50);
    const int64_t sprites = litPixels(readPicture(), red, green);
    EXPECT_GT(sprites, 500);
    EXPECT_GE(red, green * 3 / 4); // the glow's hue 340 is no green

    clearTo(0.0f);
    drawBlobLayer(blobsState(), time, BlobLayers[0]);
    const int64_t lines = litPixels(readPicture(), red, green);
    EXPECT_GT(lines, 500);
    EXPECT_GT(green, red); // the wire colour (0.4, 0.6, 0.5)

    // A field that nowhere reaches 90 gets no sprites.
    fadeGrid(field, 1000.0f);
    addGridAt(field, *blobsState().kernel, 12, 12, 12);
    clearTo(0.0f);
    drawBlobLayer(blobsState(), time, BlobLayers[1]);
    // The earlier draws left a count above zero in the same state, so this also shows that a draw
    // without surface resets it.
    EXPECT_EQ(blobsState().triangleCount, 0);
    EXPECT_EQ(litPixels(readPicture(), red, green), 0);
}

TEST_F(BlobsScene, SpritesSitOnEverySixteenthSurfacePointFromPoint15AtTheFirstPassAndPoint14AtTheNext) {
    for (int i = 0; i < 40; ++i)
        addGridAt(*blobsState().field, *blobsState().kernel, 12, 12, 12);
    blobsState().lastStepTime = 20.0;
    const ShowTime time{7, 0, 20.0};

    for (int32_t first : {15, 14}) {
        // The sprite layer in feedback mode: every sprite comes back as two triangles in window
        // coordinates, after the darkening quad's screen-wide ones.
        std::vector<float> feedback(1 << 20);
        glFeedbackBuffer(static_cast<GLsizei>(feedback.size()), GL_3D, feedback.data());
        // The buffer has to be set before feedback mode begins. Leaving the mode returns the
        // number of floats written, or a negative number if they did not fit, and happens before
        // any assertion can end the test.
        glRenderMode(GL_FEEDBACK);
        drawBlobLayer(blobsState(), time, BlobLayers[1]);
        const GLint used = glRenderMode(GL_RENDER);
        ASSERT_GT(used, 0);
        std::vector<std::array<float, 2>> corners;
        // Each polygon is a token, a vertex count and three floats per vertex, so a triangle takes
        // 2 + 9 = 11 values. Any other token fails the test, as its length would not be known.
        for (GLint i = 0; i < used;) {
            ASSERT_EQ(feedback[i], static_cast<float>(GL_POLYGON_TOKEN));
            const int32_t count = static_cast<int32_t>(feedback[i + 1]);
            float minX = 1e9f, maxX = -1e9f;
            for (int32_t v = 0; v < count; ++v)
                minX = std::min(minX, feedback[i + 2 + 3 * v]),
                maxX = std::max(maxX, feedback[i + 2 + 3 * v]);
            // Polygons 200 pixels wide or more belong to the darkening quad and are dropped; the
            // rest are taken as sprite halves, six corners to a sprite.
            for (int32_t v = 0; v < count && maxX - minX < 200.0f; ++v)
                corners.push_back({feedback[i + 2 + 3 * v], feedback[i + 3 + 3 * v]});
            i += 2 + 3 * count;
        }
        ASSERT_EQ(corners.size() % 6, 0u);
        const size_t sprites = corners.size() / 6;

        GLdouble modelview[16], projection[16];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        const int32_t points = blobsState().triangleCount * 3;
        ASSERT_GT(points, 100);
        // Rounds up the number of points from first on, divided by 16. With 150 points and first
        // 15 it is 150 / 16 = 9: points 15, 31 and so on to 143.
        ASSERT_EQ(sprites, static_cast<size_t>((points - first + 15) / 16)) << "first point " << first;
        for (size_t k = 0; k < sprites; ++k) {
            float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
            for (size_t v = 6 * k; v < 6 * (k + 1); ++v) {
                minX = std::min(minX, corners[v][0]), maxX = std::max(maxX, corners[v][0]);
                minY = std::min(minY, corners[v][1]), maxY = std::max(maxY, corners[v][1]);
            }
            const Point3& p = blobsState().triangles[first + 16 * static_cast<int32_t>(k)];
            GLdouble wx = 0, wy = 0, wz = 0;
            // Subtracting 16 centres the 32-sample grid on the origin before the matrices the
            // layer left behind are applied. The result is in window coordinates like the
            // feedback, so the middle of the sprite's box can be compared directly.
            gluProject(p.x - 16.0, p.y - 16.0, p.z - 16.0, modelview, projection, viewport, &wx, &wy, &wz);
            ASSERT_NEAR((minX + maxX) / 2, wx, 0.5) << "sprite " << k << " of first point " << first;
            ASSERT_NEAR((minY + maxY) / 2, wy, 0.5) << "sprite " << k << " of first point " << first;
        }
    }
    // Only the sprite layer was drawn, twice, so the phase advances with that layer's draw; it is
    // also what moved the first point from 15 to 14.
    EXPECT_EQ(blobsState().spriteFrame, 2);
}

} // namespace
