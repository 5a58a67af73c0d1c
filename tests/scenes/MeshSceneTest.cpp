// Tests of the mesh scene on a real GL context: the advance one frame late and its first-frame rule,
// the x, z, y order of the position rates, the state set with no triangles, 8- and 16-bit indices, and
// the show's cage and logo records drawn as the viewer sees them (PNGs written beside the build).
#include "scenes/SceneMesh.h"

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
#include "platform/headless/HeadlessContext.h"
#include "tests/scenes/ScenePicture.h"

namespace {

class MeshScene : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(headlessOpen());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisableClientState(GL_VERTEX_ARRAY);
    }

    static void render(MeshParams& p, double seconds) {
        const ScriptEntry entry = {&SceneMesh, 1, 0, 3, 3, &p};
        SceneMesh.render(entry, ShowTime{1, 0, seconds});
    }

    static std::vector<float> matrix(GLenum which) {
        std::vector<float> m(16);
        glGetFloatv(which, m.data());
        return m;
    }

    static std::string outputPath(const char* name) { return std::string(QELV_BINARY_DIR) + "/" + name; }
};

// Pixel (x, y) counted from the top left.
const uint8_t* pixel(const std::vector<uint8_t>& rgba, int32_t x, int32_t y) {
    return &rgba[(static_cast<size_t>(y) * HeadlessWidth + static_cast<size_t>(x)) * 4];
}

// A mesh of 256 vertices all at the origin except three that span the middle of the view, so that a
// triangle shows only if its indices are read as exactly those three.
struct IndexProbe {
    Point3 vertices[256];
    uint8_t byteIndices[3];
    uint16_t shortIndices[3];
    IndexProbe(int32_t first) {
        for (Point3& v : vertices)
            v = {0.0f, 0.0f, -1.0f};
        vertices[first]     = {-1.0f, -1.0f, -1.0f};
        vertices[first + 1] = {1.0f, -1.0f, -1.0f};
        vertices[first + 2] = {0.0f, 1.0f, -1.0f};
        for (int32_t k = 0; k < 3; ++k) {
            byteIndices[k]  = static_cast<uint8_t>(first + k);
            shortIndices[k] = static_cast<uint16_t>(first + k);
        }
    }
};

using Matrix3 = std::array<std::array<double, 3>, 3>;

// A rotation by `degrees` about axis 0 (x), 1 (y) or 2 (z), counter-clockwise looking down the axis.
Matrix3 rotation(int32_t axis, double degrees) {
    const double a = degrees * 3.14159265358979323846 / 180.0, c = std::cos(a), s = std::sin(a);
    const int32_t i = (axis + 1) % 3, j = (axis + 2) % 3;
    Matrix3 m     = {};
    m[axis][axis] = 1.0;
    m[i][i]       = c;
    m[j][j]       = c;
    m[i][j]       = -s;
    m[j][i]       = s;
    return m;
}

Matrix3 operator*(const Matrix3& a, const Matrix3& b) {
    Matrix3 m = {};
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c)
            for (int32_t k = 0; k < 3; ++k)
                m[r][c] += a[r][k] * b[k][c];
    return m;
}

MeshParams plainRecord(const Point3* vertices, const void* indices, uint16_t triangles, uint8_t indexKind) {
    MeshParams p    = {};
    p.vertices      = vertices;
    p.indices       = indices;
    p.triangleCount = triangles;
    p.fieldOfView   = 90.0f;
    p.nearDistance  = 0.1f;
    p.farDistance   = 10.0f;
    p.scaleX = p.scaleY = p.scaleZ = 1.0f;
    p.color                        = {1.0f, 1.0f, 0.0f, 1.0f};
    p.blend                        = 1;
    p.noCulling                    = 1;
    p.indexKind                    = indexKind;
    return p;
}

} // namespace

TEST_F(MeshScene, FirstFrameDrawsTheStartValuesThenAddsRateTimesShowSeconds) {
    MeshParams p = Mesh2; // field of view 165, rotation rates 2, 34, 2 degrees a second, scale 100
    render(p, 2.5);
    // Drawn with the start values: no rotation, so the model matrix is the bare scale.
    const std::vector<float> drawn = matrix(GL_MODELVIEW_MATRIX);
    EXPECT_FLOAT_EQ(100.0f, drawn[0]);
    EXPECT_FLOAT_EQ(100.0f, drawn[5]);
    EXPECT_FLOAT_EQ(100.0f, drawn[10]);
    EXPECT_FLOAT_EQ(0.0f, drawn[1]);
    // Projection: 165 degrees at the 4/3 aspect: m[5] = cot(82.5 deg), m[0] = m[5] / (4/3).
    const std::vector<float> projection = matrix(GL_PROJECTION_MATRIX);
    const double cot                    = 1.0 / std::tan(82.5 * 3.14159265358979 / 180.0);
    EXPECT_NEAR(cot, projection[5], 1e-5);
    EXPECT_NEAR(cot / 1.3333333730697632, projection[0], 1e-5);
    // Then advanced by 2.5 s of show time, since last seconds started at the show clock's 0.
    EXPECT_FLOAT_EQ(5.0f, p.rotationX);
    EXPECT_FLOAT_EQ(85.0f, p.rotationY);
    EXPECT_FLOAT_EQ(5.0f, p.rotationZ);
    EXPECT_DOUBLE_EQ(2.5, p.lastSeconds);

    // The next frame draws what the previous frame's time gives and adds only the 0.5 s since then.
    render(p, 3.0);
    const std::vector<float> second = matrix(GL_MODELVIEW_MATRIX);
    const Matrix3 turned            = rotation(0, 5.0) * rotation(1, 85.0) * rotation(2, 5.0);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_NEAR(100.0 * turned[r][c], second[c * 4 + r], 1e-3) << "row " << r << ", column " << c;
    EXPECT_FLOAT_EQ(6.0f, p.rotationX);
    EXPECT_FLOAT_EQ(102.0f, p.rotationY);
    EXPECT_FLOAT_EQ(6.0f, p.rotationZ);
    EXPECT_FLOAT_EQ(165.0f, p.fieldOfView); // rate 0
}

TEST_F(MeshScene, PositionRatesAreStoredXThenZThenY) {
    MeshParams p    = Mesh9; // x 3, y 0, z -14; x rate 0.5
    p.positionRateZ = 2.0f;  // the second stored rate
    p.positionRateY = 3.0f;  // the third stored rate
    render(p, 1.0);
    EXPECT_FLOAT_EQ(3.5f, p.positionX);
    EXPECT_FLOAT_EQ(3.0f, p.positionY);
    EXPECT_FLOAT_EQ(-12.0f, p.positionZ);
    // Mesh 9 drifts sideways by 0.5 a second of show time.
    MeshParams drift = Mesh9;
    render(drift, 10.0);
    EXPECT_FLOAT_EQ(8.0f, drift.positionX);
}

TEST_F(MeshScene, PositionIsInMeshUnitsAndTurnedByTheRotationAboutTheEye) {
    // Scale 2, a quarter turn about y, position (1, 0, -3): the mesh's origin lands at
    // 2 * Ry(90) * (1, 0, -3) = 2 * (-3, 0, -1), not at the bare position nor at its scaled copy.
    MeshParams p = Mesh7;
    p.rotationX = p.rotationZ = 0.0f;
    p.rotationY               = 90.0f;
    p.scaleX = p.scaleY = p.scaleZ = 2.0f;
    p.positionX                    = 1.0f;
    p.positionY                    = 0.0f;
    p.positionZ                    = -3.0f;
    render(p, 0.0);
    const std::vector<float> m = matrix(GL_MODELVIEW_MATRIX);
    EXPECT_NEAR(-6.0, m[12], 1e-5);
    EXPECT_NEAR(0.0, m[13], 1e-5);
    EXPECT_NEAR(-2.0, m[14], 1e-5);
}

TEST_F(MeshScene, NoTrianglesDrawsNothingYetSetsTheStateAndAdvances) {
    clearAsTheShowDoes();
    const std::vector<uint8_t> before = readPicture();
    MeshParams p                      = Mesh1;
    p.triangleCount                   = 0;
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    render(p, 1.0);
    EXPECT_EQ(before, readPicture());
    EXPECT_EQ(glSwitchesNow(), (GlSwitches{true, false, true, false})); // Mesh 1 culls
    EXPECT_EQ(vertexArrayNow(), static_cast<const void*>(Mesh1.vertices));
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(GL_SRC_ALPHA, source);
    EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, destination);
    EXPECT_FLOAT_EQ(34.0f, p.rotationY);
}

TEST_F(MeshScene, IndicesAreReadUnsignedAtBothWidths) {
    struct Case {
        int32_t first;     // the triangle's first vertex index
        uint8_t indexKind; // 1: bytes, 2: 16-bit
    };
    const Case cases[] = {{200, 1}, {253, 1}, {200, 2}, {3, 1}};
    for (const Case& c : cases) {
        IndexProbe probe(c.first);
        const void* indices = c.indexKind == 1 ? static_cast<const void*>(probe.byteIndices)
                                               : static_cast<const void*>(probe.shortIndices);
        MeshParams p        = plainRecord(probe.vertices, indices, 1, c.indexKind);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        render(p, 0.0);
        const std::vector<uint8_t> rgba = readPicture();
        const uint8_t* middle           = pixel(rgba, 320, 260);
        EXPECT_EQ(255, middle[0]) << "first index " << c.first << ", kind " << int(c.indexKind);
        EXPECT_EQ(255, middle[1]);
        EXPECT_EQ(0, middle[2]);
        EXPECT_EQ(0, pixel(rgba, 10, 10)[0]) << "the triangle stays where its vertices are";
    }
}

TEST_F(MeshScene, CageSeenFromItsCentreFramesTheViewWithOpenings) {
    clearAsTheShowDoes();
    MeshParams dark = Mesh1, red = Mesh2;
    render(dark, 3.0);
    render(red, 3.0);
    // Each entry advanced only its own record.
    EXPECT_FLOAT_EQ(102.0f, dark.rotationY);
    EXPECT_FLOAT_EQ(102.0f, red.rotationY);
    EXPECT_FLOAT_EQ(160.0f, dark.fieldOfView);
    ASSERT_TRUE(headlessWritePng(outputPath("mesh-cage.png").c_str()));

    // The violet background (43, 0, 36) shows through the openings; the shell darkens it (the dark
    // copy at alpha 0.7) and tints it red (the red copy over it).
    const std::vector<uint8_t> rgba = readPicture();
    int32_t background = 0, shell = 0, reddened = 0;
    for (int32_t y = 0; y < HeadlessHeight; y += 4)
        for (int32_t x = 0; x < HeadlessWidth; x += 4) {
            const uint8_t* c = pixel(rgba, x, y);
            if (c[0] == 43 && c[1] == 0 && c[2] == 36)
                ++background;
            else if (c[2] < 30) // either copy takes blue away
                ++shell;
            if (c[0] > c[2] + 20)
                ++reddened;
        }
    const int32_t samples = (HeadlessWidth / 4) * (HeadlessHeight / 4);
    EXPECT_GT(background, samples / 10) << "the openings show the background";
    EXPECT_GT(shell, samples / 10) << "the shell covers part of the view";
    EXPECT_GT(reddened, samples / 20) << "the red copy shows";
}

TEST_F(MeshScene, LogoStandsInFrontOfTheEyeInItsYellow) {
    clearAsTheShowDoes();
    MeshParams logo = Mesh7;
    render(logo, 0.0);
    ASSERT_TRUE(headlessWritePng(outputPath("mesh-logo.png").c_str()));
    const std::vector<uint8_t> rgba = readPicture();
    int32_t left = HeadlessWidth, right = -1, top = HeadlessHeight, bottom = -1;
    for (int32_t y = 0; y < HeadlessHeight; ++y)
        for (int32_t x = 0; x < HeadlessWidth; ++x) {
            const uint8_t* c = pixel(rgba, x, y);
            if (c[1] > 100) { // the yellow (0.78, 0.78, 0.26) at alpha 0.6 over violet
                left   = std::min(left, x);
                right  = std::max(right, x);
                top    = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    ASSERT_GE(right, 0) << "the logo is drawn";
    // About 7.7 by 2.8 units at 3.6 units in front of an 80 degree view: wider than tall, the middle
    // of the picture covered, the lettering inside the frame top and bottom.
    EXPECT_GT(right - left, 2 * (bottom - top));
    EXPECT_LT(top, 240);
    EXPECT_GT(bottom, 240);
    EXPECT_GT(top, 0);
    EXPECT_LT(bottom, HeadlessHeight - 1);
}

TEST_F(MeshScene, InitKeepsEveryByteOfARecordThatHasRun) {
    // A record that has run keeps every byte through any number of inits, and none is allowed.
    MeshParams p = Mesh9;
    render(p, 4.0);
    unsigned char before[sizeof(MeshParams)];
    std::memcpy(before, &p, sizeof p);
    SceneMesh.init(&p);
    SceneMesh.init(&p);
    SceneMesh.init(nullptr);
    EXPECT_EQ(0, std::memcmp(before, &p, sizeof p));
}
