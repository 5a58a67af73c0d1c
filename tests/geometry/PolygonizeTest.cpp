// Tests of the isosurface polygonizer: the counts and points that pin the cube walk and the
// tetrahedron rule, the two equality rules, the output capacity, and equality with a plain
// cube-by-cube tetrahedron walk on varied fields.
#include "geometry/Polygonize.h"
#include "tests/support/PlainPolygonize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace {

constexpr int32_t N = PolygonizeGridSize;

int32_t at(int32_t x, int32_t y, int32_t z) {
    return x + N * (y + N * z);
}

std::vector<float> fieldOf(float (*sample)(int32_t, int32_t, int32_t)) {
    std::vector<float> values(PolygonizeSampleCount);
    for (int32_t z = 0; z < N; ++z)
        for (int32_t y = 0; y < N; ++y)
            for (int32_t x = 0; x < N; ++x)
                values[at(x, y, z)] = sample(x, y, z);
    return values;
}

// The most a grid can yield: six tetrahedra of two triangles in each of the 31^3 cubes.
constexpr int32_t MostTriangles = 31 * 31 * 31 * 12;

std::vector<Point3> run(const std::vector<float>& values, float level) {
    std::vector<Point3> out(static_cast<size_t>(MostTriangles) * 3);
    const int32_t count = polygonize(values.data(), level, out.data(), MostTriangles);
    out.resize(static_cast<size_t>(count) * 3);
    return out;
}

// The plain walk's points.
std::vector<Point3> walkCubes(const std::vector<float>& values, float level) {
    std::vector<Point3> out(static_cast<size_t>(MostTriangles) * 3);
    out.resize(static_cast<size_t>(plainPolygonize(values.data(), level, out.data())) * 3);
    return out;
}

bool samePoints(const std::vector<Point3>& a, const std::vector<Point3>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Point3)) == 0;
}

TEST(Polygonize, FieldsWithoutACrossingYieldNothing) {
    struct Case {
        const char* name;
        float fill;
        float level;
    };
    const Case cases[] = {
        {"zeros at level 5", 0.0f, 5.0f},
        {"all samples at the level", 5.0f, 5.0f},
        {"all above", 7.0f, 5.0f},
    };
    for (const Case& c : cases) {
        const std::vector<float> values(PolygonizeSampleCount, c.fill);
        EXPECT_EQ(run(values, c.level).size(), 0u) << c.name;
    }
}

TEST(Polygonize, SampleAtTheLevelCountsAsNotBelowInTheCubeTestAndAsBelowInTheTetrahedron) {
    // One sample exactly at the level among samples above it: its cubes have nothing below.
    std::vector<float> atLevelAmongAbove(PolygonizeSampleCount, 10.0f);
    atLevelAmongAbove[at(10, 10, 10)] = 5.0f;
    EXPECT_EQ(run(atLevelAmongAbove, 5.0f).size(), 0u);

    // One sample below among samples exactly at the level: its cubes reach the tetrahedra, whose
    // corners are all "below" there, so they yield nothing either.
    std::vector<float> belowAmongAtLevel(PolygonizeSampleCount, 5.0f);
    belowAmongAtLevel[at(10, 10, 10)] = 0.0f;
    EXPECT_EQ(run(belowAmongAtLevel, 5.0f).size(), 0u);

    // One sample above among samples at the level: a crossing on every tetrahedron edge from it.
    std::vector<float> aboveAmongAtLevel(PolygonizeSampleCount, 5.0f);
    aboveAmongAtLevel[at(10, 10, 10)] = 6.0f;
    EXPECT_EQ(run(aboveAmongAtLevel, 5.0f).size(), 0u)
        << "no sample is strictly below: every cube is skipped";
    aboveAmongAtLevel[at(20, 20, 20)] = 0.0f;
    EXPECT_EQ(run(aboveAmongAtLevel, 5.0f).size(), 0u) << "the below sample's cubes have no corner above";
}

TEST(Polygonize, SingleInteriorSampleGives24TrianglesOnTheMidpointsOfItsFourteenEdges) {
    std::vector<float> values(PolygonizeSampleCount, 0.0f);
    values[at(10, 10, 10)]        = 1.0f;
    const std::vector<Point3> out = run(values, 0.5f);
    ASSERT_EQ(out.size(), 24u * 3);

    std::set<std::tuple<float, float, float>> points;
    for (const Point3& p : out)
        points.insert({p.x, p.y, p.z});
    // The sample's tetrahedron neighbours: the six along the axes, the six along the face
    // diagonals (a, a, 0) and the two along the main diagonal, every one as a multiple of one axis
    // order of the table.
    const int32_t neighbours[14][3] = {{1, 0, 0},  {-1, 0, 0},  {0, 1, 0},   {0, -1, 0},  {0, 0, 1},
                                       {0, 0, -1}, {1, 1, 0},   {-1, -1, 0}, {1, 0, 1},   {-1, 0, -1},
                                       {0, 1, 1},  {0, -1, -1}, {1, 1, 1},   {-1, -1, -1}};
    std::set<std::tuple<float, float, float>> midpoints;
    for (const auto& d : neighbours)
        midpoints.insert({10.0f + 0.5f * static_cast<float>(d[0]), 10.0f + 0.5f * static_cast<float>(d[1]),
                          10.0f + 0.5f * static_cast<float>(d[2])});
    EXPECT_EQ(points, midpoints);
    EXPECT_TRUE(points.count({9.5f, 9.5f, 9.5f}));
    EXPECT_TRUE(points.count({10.5f, 10.5f, 10.5f}));
}

TEST(Polygonize, AxisRampsGiveOnePlaneOfEightTrianglesPerCube) {
    struct Case {
        const char* name;
        float (*sample)(int32_t, int32_t, int32_t);
        float Point3::*axis;
    };
    const Case cases[] = {
        {"value = x", [](int32_t x, int32_t, int32_t) { return static_cast<float>(x); }, &Point3::x},
        {"value = y", [](int32_t, int32_t y, int32_t) { return static_cast<float>(y); }, &Point3::y},
        {"value = z", [](int32_t, int32_t, int32_t z) { return static_cast<float>(z); }, &Point3::z},
    };
    for (const Case& c : cases) {
        const std::vector<Point3> out = run(fieldOf(c.sample), 10.5f);
        EXPECT_EQ(out.size(), 7688u * 3) << c.name;
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [&](const Point3& p) { return p.*c.axis == 10.5f; }))
            << c.name;
    }
}

TEST(Polygonize, TetrahedronCutsFollowTheCornerOrderOfEachCase) {
    const Point3 corners[4] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
    struct Case {
        float values[4];
        std::vector<Point3> expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {}},
        {{1, 1, 1, 1}, {}},
        // One above (corner 0): E(0,1), E(0,2), E(0,3).
        {{1, 0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        // Two above (0 and 2): E(0,1), E(0,3), E(2,1); E(2,1), E(0,3), E(2,3).
        {{1, 0, 1, 0}, {{1, 0, 0}, {0, 0, 1}, {1, 1, 0}, {1, 1, 0}, {0, 0, 1}, {0, 1, 1}}},
        // Three above, corner 1 below: E(1,0), E(1,2), E(1,3).
        {{1, 0, 1, 1}, {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}}},
        // A corner at the level is below: only corner 3 is above.
        {{0.5f, 0, 0.5f, 1}, {{0, 0, 0}, {1, 0, 1}, {0, 2, 0}}},
    };
    for (const Case& c : cases) {
        Point3 out[6];
        Point3* cursor = out;
        polygonizeTetrahedron(corners, c.values, 0.5f, cursor);
        ASSERT_EQ(cursor - out, static_cast<ptrdiff_t>(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(out[i].x, c.expected[i].x) << i;
            EXPECT_EQ(out[i].y, c.expected[i].y) << i;
            EXPECT_EQ(out[i].z, c.expected[i].z) << i;
        }
    }
}

TEST(Polygonize, EdgeCrossingIsMeasuredFromTheFirstCorner) {
    Point3 p{};
    interpolateEdge({0, 0, 0}, {1, 0, 0}, 0.0f, 4.0f, 1.0f, p);
    EXPECT_EQ(p.x, 0.25f);
    EXPECT_EQ(p.y, 0.0f);
    interpolateEdge({1, 1, 1}, {0, 0, 0}, 4.0f, 0.0f, 1.0f, p);
    EXPECT_EQ(p.x, 0.25f);
    EXPECT_EQ(p.z, 0.25f);
    // From the far end the rounding differs: 1 - (10 - 0.1) / 10 in single precision.
    interpolateEdge({1, 0, 0}, {0, 0, 0}, 0.1f, 10.0f, 10.0f - 0.1f, p);
    EXPECT_EQ(p.x, 1.0f - (10.0f - 0.1f - 0.1f) / (10.0f - 0.1f));
}

TEST(Polygonize, MatchesThePlainCubeByCubeWalkOnVariedFields) {
    std::mt19937 random(1234);
    struct Field {
        const char* name;
        std::vector<float> values;
        float levels[3];
    };
    std::vector<Field> fields;
    {
        // Whole numbers 0..9, so many samples sit exactly at the whole levels.
        std::uniform_int_distribution<int> digit(0, 9);
        std::vector<float> v(PolygonizeSampleCount);
        for (float& s : v)
            s = static_cast<float>(digit(random));
        fields.push_back({"digits", v, {4.0f, 4.5f, 1.0f}});
    }
    {
        std::uniform_real_distribution<float> real(-1.0f, 1.0f);
        std::vector<float> v(PolygonizeSampleCount);
        for (float& s : v)
            s = real(random);
        fields.push_back({"noise", v, {0.0f, 0.9f, -0.95f}});
    }
    {
        // Balls: smooth surfaces with few mixed cubes.
        std::vector<float> v(PolygonizeSampleCount);
        for (int32_t z = 0; z < N; ++z)
            for (int32_t y = 0; y < N; ++y)
                for (int32_t x = 0; x < N; ++x) {
                    const float a =
                        static_cast<float>((x - 8) * (x - 8) + (y - 9) * (y - 9) + (z - 10) * (z - 10));
                    const float b =
                        static_cast<float>((x - 22) * (x - 22) + (y - 20) * (y - 20) + (z - 17) * (z - 17));
                    v[at(x, y, z)] = 100.0f / (1.0f + a) + 60.0f / (1.0f + 0.5f * b);
                }
        fields.push_back({"balls", v, {0.5f, 5.0f, 40.0f}});
    }
    for (const Field& f : fields) {
        for (float level : f.levels) {
            const std::vector<Point3> expected = walkCubes(f.values, level);
            ASSERT_GT(expected.size(), 0u) << f.name << " at " << level;
            EXPECT_TRUE(samePoints(run(f.values, level), expected)) << f.name << " at " << level;
        }
    }
}

TEST(Polygonize, WritesOnlyTheWholeTrianglesThatFitTheCapacity) {
    std::vector<float> values(PolygonizeSampleCount, 0.0f);
    for (int32_t i : {at(3, 4, 5), at(3, 5, 5), at(20, 2, 30), at(30, 30, 30)})
        values[i] = 1.0f;
    const std::vector<Point3> full = walkCubes(values, 0.5f);
    const int32_t total            = static_cast<int32_t>(full.size() / 3);
    ASSERT_GT(total, 40);

    const Point3 sentinel{-7.0f, -7.0f, -7.0f};
    for (int32_t capacity : {0, 1, 2, 5, 11, 13, total - 1, total, total + 1}) {
        std::vector<Point3> out(static_cast<size_t>(total + 8) * 3, sentinel);
        const int32_t count = polygonize(values.data(), 0.5f, out.data(), capacity);
        EXPECT_EQ(count, std::min(capacity, total)) << capacity;
        EXPECT_EQ(std::memcmp(out.data(), full.data(), static_cast<size_t>(count) * 3 * sizeof(Point3)), 0)
            << capacity;
        EXPECT_TRUE(std::all_of(out.begin() + count * 3, out.end(),
                                [&](const Point3& p) { return p.x == sentinel.x && p.y == sentinel.y; }))
            << "written past " << count << " triangles at capacity " << capacity;
    }
    EXPECT_EQ(polygonize(values.data(), 0.5f, nullptr, -3), 0);
}

} // namespace
