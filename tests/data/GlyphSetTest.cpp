// The glyph set as embedded data: one record per code 33..255 with the stated triangle counts,
// the stated metrics (baseline, top, centring, half-widths), and triangles that are clockwise,
// not flat, never overlapping, and close into the pieces and holes each glyph is drawn with.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "data/GlyphSet.h"

namespace {

struct Point {
    double x, y;
};

struct Glyph {
    int code;
    std::vector<std::array<int, 3>> triangles;
};

// Walks the index stream record by record; cursor is left at the first word past the last record.
std::vector<Glyph> walkRecords(int& cursor) {
    std::vector<Glyph> glyphs;
    cursor = 0;
    for (int code = GlyphFirstCode; code <= GlyphLastCode && cursor < GlyphIndexWordCount; ++code) {
        Glyph g{code, {}};
        const int count = GlyphSet.indexStream[cursor];
        for (int t = 0; t < count; ++t) {
            const uint16_t* w = &GlyphSet.indexStream[cursor + 1 + 3 * t];
            g.triangles.push_back({w[0], w[1], w[2]});
        }
        cursor += 1 + 3 * count;
        glyphs.push_back(g);
    }
    return glyphs;
}

Point vertex(int i) {
    return {GlyphSet.vertices[i][0], GlyphSet.vertices[i][1]};
}

double doubledArea(Point a, Point b, Point c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Triangles, pieces and holes of the glyphs that have any.
struct Expected {
    char character;
    int triangles;
    int pieces;
    int holes;
};
// clang-format off
const Expected ExpectedGlyphs[] = {
    {'!', 4, 2, 0}, {'.', 2, 1, 0}, {':', 4, 2, 0},
    {'a', 21, 1, 1}, {'b', 29, 1, 1}, {'c', 13, 1, 0}, {'d', 17, 1, 1}, {'e', 24, 1, 1}, {'f', 8, 1, 0},
    {'g', 18, 1, 0}, {'h', 10, 1, 0}, {'i', 2, 1, 0}, {'j', 6, 1, 0}, {'k', 18, 1, 0}, {'l', 4, 1, 0},
    {'m', 17, 1, 0}, {'n', 10, 1, 0}, {'o', 22, 1, 1}, {'p', 18, 1, 1}, {'q', 27, 1, 1}, {'r', 6, 1, 0},
    {'s', 24, 1, 0}, {'t', 6, 1, 0}, {'u', 11, 1, 0}, {'v', 5, 1, 0}, {'w', 12, 1, 0}, {'x', 10, 1, 0},
    {'y', 18, 1, 0}, {'z', 6, 1, 0},
};
// clang-format on

const Expected* expectedFor(int code) {
    for (const Expected& e : ExpectedGlyphs)
        if (static_cast<unsigned char>(e.character) == code)
            return &e;
    return nullptr;
}

TEST(GlyphSet, StreamHoldsOneRecordPerCodeWithTheStatedTriangleCounts) {
    int cursor                      = 0;
    const std::vector<Glyph> glyphs = walkRecords(cursor);
    ASSERT_EQ(glyphs.size(), 223u);
    EXPECT_EQ(cursor, GlyphIndexWordCount); // the last record ends exactly at the stream's end
    int total = 0;
    std::vector<int> owner(GlyphVertexCount, -1);
    for (const Glyph& g : glyphs) {
        const Expected* e = expectedFor(g.code);
        EXPECT_EQ(static_cast<int>(g.triangles.size()), e ? e->triangles : 0) << "code " << g.code;
        total += static_cast<int>(g.triangles.size());
        for (const auto& t : g.triangles)
            for (int i : t) {
                ASSERT_LT(i, GlyphVertexCount);
                EXPECT_TRUE(owner[i] == -1 || owner[i] == g.code) << "point " << i << " shared by two glyphs";
                owner[i] = g.code;
            }
    }
    EXPECT_EQ(total, 372);
    EXPECT_EQ(std::count(owner.begin(), owner.end(), -1), 0) << "points no triangle uses";
}

TEST(GlyphSet, GlyphsShareOneHeightSitOnTheBaselineAndAreCentred) {
    int cursor       = 0;
    double narrowest = 1e9, widest = 0;
    int narrowestCode = 0, widestCode = 0;
    for (const Glyph& g : walkRecords(cursor)) {
        if (g.triangles.empty())
            continue;
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (const auto& t : g.triangles)
            for (int i : t) {
                const Point p = vertex(i);
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
            }
        const char c = static_cast<char>(g.code);
        EXPECT_NEAR(minX + maxX, 0, 2e-6) << c << " is not centred on x = 0";
        EXPECT_NEAR(minY, c == 'q' ? -0.168 : -0.004, 1e-6) << c;
        if (c >= 'a' && c <= 'z') {
            EXPECT_GE(maxY, 1.59 - 1e-6) << c;
            EXPECT_LE(maxY, 1.594 + 1e-6) << c;
        } else {
            EXPECT_LE(maxY, 1.594 + 1e-6) << c;
        }
        const double half = (maxX - minX) / 2;
        if (half < narrowest)
            narrowest = half, narrowestCode = g.code;
        if (half > widest)
            widest = half, widestCode = g.code;
    }
    EXPECT_EQ(narrowestCode, '.');
    EXPECT_NEAR(narrowest, 0.284, 5e-4);
    EXPECT_EQ(widestCode, 'w');
    EXPECT_NEAR(widest, 1.495, 5e-4);
}

TEST(GlyphSet, TrianglesAreClockwiseAndCloseIntoTheGlyphsPiecesAndHoles) {
    int cursor = 0;
    for (const Glyph& g : walkRecords(cursor)) {
        if (g.triangles.empty())
            continue;
        const char c = static_cast<char>(g.code);
        std::map<std::pair<int, int>, int> directed; // edge a->b: times used
        std::set<int> points;
        for (const auto& t : g.triangles) {
            EXPECT_LT(doubledArea(vertex(t[0]), vertex(t[1]), vertex(t[2])), -1e-5)
                << c << ": a flat or counter-clockwise triangle";
            for (int k = 0; k < 3; ++k) {
                ++directed[{t[k], t[(k + 1) % 3]}];
                points.insert(t[k]);
            }
        }
        // Each inner edge is used once each way; an edge used one way only lies on an outline.
        std::set<std::pair<int, int>> undirected;
        std::map<int, int> borderOut, borderIn;
        for (const auto& [edge, uses] : directed) {
            EXPECT_EQ(uses, 1) << c << ": edge " << edge.first << "-" << edge.second << " used twice one way";
            undirected.insert({std::min(edge.first, edge.second), std::max(edge.first, edge.second)});
            if (directed.count({edge.second, edge.first}) == 0)
                ++borderOut[edge.first], ++borderIn[edge.second];
        }
        for (const auto& [p, out] : borderOut)
            EXPECT_EQ(out, borderIn[p]) << c << ": the outline through point " << p << " does not close";
        // Euler: points - edges + triangles = pieces - holes for a flat region.
        const Expected* e = expectedFor(g.code);
        ASSERT_NE(e, nullptr);
        const long euler = static_cast<long>(points.size()) - static_cast<long>(undirected.size()) +
                           static_cast<long>(g.triangles.size());
        EXPECT_EQ(euler, e->pieces - e->holes) << c;
    }
}

TEST(GlyphSet, NoTwoTrianglesOfAGlyphOverlap) {
    int cursor = 0;
    for (const Glyph& g : walkRecords(cursor)) {
        if (g.triangles.empty())
            continue;
        // Sample a fine grid over the glyph's box (offset off the design's round numbers); no sample
        // may lie strictly inside two triangles.
        double half = 0;
        for (const auto& t : g.triangles)
            for (int i : t)
                half = std::max(half, std::fabs(vertex(i).x));
        for (double y = -0.2; y < 1.62; y += 0.0173) {
            for (double x = -half; x < half; x += 0.0161) {
                int covering = 0;
                for (const auto& t : g.triangles) {
                    const Point a = vertex(t[0]), b = vertex(t[1]), c = vertex(t[2]), p = {x, y};
                    if (doubledArea(a, b, p) < -1e-9 && doubledArea(b, c, p) < -1e-9 &&
                        doubledArea(c, a, p) < -1e-9)
                        ++covering;
                }
                ASSERT_LE(covering, 1) << static_cast<char>(g.code) << " at " << x << ", " << y;
            }
        }
    }
}

} // namespace
