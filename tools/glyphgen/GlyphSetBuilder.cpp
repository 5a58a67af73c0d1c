// The glyph set's generator: glyph outlines read, split to their triangle counts, triangulated,
// put into glyph units (scaled, on the baseline, slanted, centred) and written as data/GlyphSet.cpp.
#include "tools/glyphgen/GlyphSetBuilder.h"

#include "data/GlyphSet.h"
#include "tools/common/ToolFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// "WHERE: WHY" in error; false.
bool fail(std::string& error, const std::string& where, const std::string& why) {
    error = where + ": " + why;
    return false;
}

// A # opens a comment at the start of the line or after a blank or tab, so "unit 2 # size" becomes
// "unit 2 ". In "a#b" it belongs to the word and the line stays whole.
std::string stripComment(const std::string& line) {
    const size_t hash = line.find('#');
    if (hash == std::string::npos || (hash > 0 && line[hash - 1] != ' ' && line[hash - 1] != '\t'))
        return line;
    return line.substr(0, hash);
}

bool parsePoint(const std::string& token, PlanePoint& p) {
    const size_t comma = token.find(',');
    if (comma == std::string::npos)
        return false;
    // The first number must stop exactly at the comma and the second at the end of the token, so
    // "3,4.5" is read while "1x,2" and "1,2,3" are refused. The test of x is stored before end is
    // used again for y. On failure p keeps its old value.
    char* end      = nullptr;
    const auto x   = std::strtod(token.c_str(), &end);
    const bool okX = end == token.c_str() + comma;
    const auto y   = std::strtod(token.c_str() + comma + 1, &end);
    if (!okX || *end != '\0')
        return false;
    p = {x, y};
    return true;
}

// Splits the longest edge of the glyph's outlines and holes at its middle, once.
void splitLongestEdge(GlyphSource& glyph) {
    double longest                 = -1;
    std::vector<PlanePoint>* where = nullptr;
    size_t at                      = 0;
    for (Piece& piece : glyph.pieces) {
        // A rectangle's corners are stored row by row, not as a ring, and BuildGlyphs cuts it into
        // two fixed triangles, so it has no edge to offer here.
        if (piece.rectangle)
            continue;
        for (std::vector<PlanePoint>& contour : piece.contours)
            for (size_t i = 0; i < contour.size(); ++i) {
                const PlanePoint a = contour[i], b = contour[(i + 1) % contour.size()];
                const double length = std::hypot(b.x - a.x, b.y - a.y);
                // A later edge must be longer by more than 1e-9, so the first of several equal
                // edges wins and rounding noise does not decide. The generated file, which --check
                // compares, depends on this choice.
                if (length > longest + 1e-9) {
                    longest = length;
                    where   = &contour;
                    at      = i;
                }
            }
    }
    if (where == nullptr)
        return;
    // Both ends are copied because insert may move the contour's storage. The new point goes right
    // after the first end: (0,0) to (4,0) gains (2,0). For the closing edge, from last point to
    // first, that place is the end of the list.
    const PlanePoint a = (*where)[at], b = (*where)[(at + 1) % where->size()];
    where->insert(where->begin() + static_cast<long>(at) + 1, PlanePoint{(a.x + b.x) / 2, (a.y + b.y) / 2});
}

int naturalTriangles(const GlyphSource& glyph) {
    int count = 0;
    for (const Piece& piece : glyph.pieces) {
        int points = 0;
        for (const auto& contour : piece.contours)
            points += static_cast<int>(contour.size());
        // A contour set with n points and h holes gives n + 2h - 2 triangles, and each inner point
        // adds two. An outline of 8 points with a hole of 4 and one inner point gives 12 + 2 - 2 +
        // 2 = 14 - 2 + 2 - 2 = 12. A rectangle gives 4 - 2 = 2.
        count += points + 2 * static_cast<int>(piece.contours.size() - 1) - 2 +
                 2 * static_cast<int>(piece.inner.size());
    }
    return count;
}

// Splits the triangle that holds each inner point strictly inside into three round that point,
// keeping the turning sense; a point on an edge or outside the piece is an error.
bool splitAtInnerPoints(const std::vector<PlanePoint>& points, const std::vector<int>& inner,
                        std::vector<std::array<int, 3>>& triangles, std::string& error) {
    // Points are placed one after another in the list as it then stands, so a later point can fall
    // into a triangle made by an earlier one.
    for (const int p : inner) {
        bool placed = false;
        for (size_t t = 0; t < triangles.size() && !placed; ++t) {
            // These are copies, because the entry is overwritten below and push_back may move the
            // list.
            const auto [a, b, c] = triangles[t];
            // The sign makes the three areas below positive for a point inside, whichever way the
            // triangle turns.
            const double sense   = DoubledPlaneArea(points[a], points[b], points[c]) < 0 ? -1 : 1;
            if (sense * DoubledPlaneArea(points[a], points[b], points[p]) > 1e-6 &&
                sense * DoubledPlaneArea(points[b], points[c], points[p]) > 1e-6 &&
                sense * DoubledPlaneArea(points[c], points[a], points[p]) > 1e-6) {
                // The first part replaces the old triangle and the other two are appended, a gain
                // of two as naturalTriangles counts it. Each part keeps one old edge in its
                // direction and ends in p, which preserves the turning sense.
                triangles[t] = {a, b, p};
                triangles.push_back({b, c, p});
                triangles.push_back({c, a, p});
                placed = true;
            }
        }
        if (!placed) {
            error = "an inner point is not strictly inside one of the piece's triangles";
            return false;
        }
    }
    return true;
}

double roundMicro(double v) {
    // A tiny negative value such as -0.0000002 rounds to negative zero, which would be printed
    // with a minus sign. The comparison with 0 holds for it too, so plain 0 is returned.
    const double r = std::round(v * 1e6) / 1e6;
    return r == 0 ? 0 : r;
}

// Six decimals match the step of roundMicro, and the second f in the format is the literal's
// suffix: 0.5 becomes 0.500000f.
std::string formatNumber(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6ff", v);
    return buffer;
}

// Printable characters are shown with their number, as "A" (65). The blank, the quote, the
// backslash and codes outside the printable range are given as the number alone.
std::string describeCode(int code) {
    if (code > 32 && code < 127 && code != '"' && code != '\\')
        return std::string("\"") + char(code) + "\" (" + std::to_string(code) + ")";
    return std::to_string(code);
}

} // namespace

bool ReadGlyphSourceLines(const std::string& path, std::vector<GlyphSourceLine>& lines, std::string& error) {
    std::string text;
    if (!ReadInputFile(path, text, error))
        return false;
    std::istringstream in(text);
    std::string raw;
    // Lines are appended with comments still in them, counted from 1, and each carries its
    // "path:number" for error messages.
    for (int number = 1; std::getline(in, raw); ++number)
        lines.push_back({raw, path + ":" + std::to_string(number), number});
    return true;
}

// The order of lines carries meaning: a contour belongs to the latest glyph, and a hole or inner
// point to that glyph's latest piece. Reading stops at the first bad line.
bool ReadGlyphDesign(const std::string& path, GlyphDesign& design, std::string& error) {
    std::vector<GlyphSourceLine> lines;
    if (!ReadGlyphSourceLines(path, lines, error))
        return false;
    for (const GlyphSourceLine& source : lines) {
        const std::string& where = source.where;
        std::istringstream line(stripComment(source.text));
        std::string word;
        // A line that is blank or holds only a comment has no first word.
        if (!(line >> word))
            continue;
        if (word == "unit" || word == "baseline" || word == "slant") {
            // These settings hold for all glyphs wherever they stand in the file, since they are
            // applied only later in BuildGlyphs; a repeated one replaces the earlier value.
            double value = 0;
            if (!(line >> value))
                return fail(error, where, "expected a number");
            (word == "unit" ? design.unit : word == "baseline" ? design.baseline : design.slant) = value;
        } else if (word == "glyph") {
            std::string code;
            GlyphSource glyph;
            // The character is read as a string so that a longer word can be refused. The test
            // counts bytes, so a character that takes several bytes in UTF-8 is refused too.
            if (!(line >> code >> glyph.triangleCount) || code.size() != 1)
                return fail(error, where, "expected: glyph CHARACTER TRIANGLES");
            // Plain char may be signed; the cast keeps bytes above 127 as 128 to 255 instead of
            // negative codes.
            glyph.code = static_cast<unsigned char>(code[0]);
            glyph.line = source.number;
            design.glyphs.push_back(glyph);
        } else if (word == "outline" || word == "hole" || word == "rect" || word == "inner") {
            if (design.glyphs.empty())
                return fail(error, where, "a contour before the first glyph");
            std::vector<PlanePoint> contour;
            std::string token;
            bool lowerFirst = false;
            while (line >> token) {
                // The word may stand before, between or after the two corners. On other contour
                // lines it is taken for a point and refused.
                if (word == "rect" && token == "lower-first") {
                    lowerFirst = true;
                    continue;
                }
                PlanePoint p{};
                if (!parsePoint(token, p))
                    return fail(error, where, "bad point '" + token + "' (expected X,Y)");
                contour.push_back(p);
            }
            std::vector<Piece>& pieces = design.glyphs.back().pieces;
            if (word == "rect") {
                if (contour.size() != 2)
                    return fail(error, where, "rect takes two corners");
                const PlanePoint lo = contour[0], hi = contour[1];
                Piece piece;
                piece.rectangle  = true;
                piece.lowerFirst = lowerFirst;
                // The first corner given serves as the lower left: "rect 1,2 5,8" gives (1,2),
                // (5,2), (1,8), (5,8). BuildGlyphs relies on this order for its two triangles.
                piece.contours   = {{lo, {hi.x, lo.y}, {lo.x, hi.y}, hi}};
                pieces.push_back(piece);
            } else if (word == "outline") {
                if (contour.size() < 3)
                    return fail(error, where, "an outline needs three points");
                // The outline is the piece's first contour and holes follow it; naturalTriangles
                // counts the contours after the first as holes.
                pieces.push_back(Piece{false, false, {contour}, {}});
            } else if (word == "hole") {
                // The emptiness test must come first, as back() on an empty list is undefined. A
                // rectangle in between also cuts a hole off from an earlier outline.
                if (pieces.empty() || pieces.back().rectangle || contour.size() < 3)
                    return fail(error, where, "a hole needs three points and an outline before it");
                pieces.back().contours.push_back(contour);
            } else {
                if (pieces.empty() || pieces.back().rectangle || contour.empty())
                    return fail(error, where, "inner points need an outline before them");
                pieces.back().inner.insert(pieces.back().inner.end(), contour.begin(), contour.end());
            }
        } else {
            return fail(error, where, "unknown word '" + word + "'");
        }
    }
    // A unit of zero would shrink a glyph to a point or a line, and a negative one would turn it
    // over. The message names only the path because no single line is at fault.
    if (design.unit <= 0)
        return fail(error, path, "no unit given");
    return true;
}

// The design is taken by value because splitting edges adds points to it. Glyphs are appended in
// file order, and after a failure built may still hold those finished before it.
bool BuildGlyphs(const std::string& path, GlyphDesign design, std::vector<BuiltGlyph>& built,
                 std::string& error) {
    int nextVertex = 0;
    std::map<unsigned char, bool> seen;
    for (GlyphSource& glyph : design.glyphs) {
        const std::string where = path + ":" + std::to_string(glyph.line) + " (" + char(glyph.code) + ")";
        // Looking up a code for the first time creates a false entry, so only a repeated code is
        // caught by the second test.
        if (glyph.code < GlyphFirstCode || seen[glyph.code])
            return fail(error, where, "code out of range or given twice");
        seen[glyph.code] = true;
        if (naturalTriangles(glyph) > glyph.triangleCount)
            return fail(error, where,
                        "the outlines give " + std::to_string(naturalTriangles(glyph)) +
                            " triangles, more than " + std::to_string(glyph.triangleCount));
        // Splitting an edge adds one point and thereby one triangle. An outline of 4 points that
        // must give 5 triangles starts at 2 and is split three times. Too many triangles is
        // refused above because splitting cannot lower the count.
        while (naturalTriangles(glyph) < glyph.triangleCount) {
            const int before = naturalTriangles(glyph);
            splitLongestEdge(glyph);
            // A glyph made only of rectangles has no edge to split; without this test the loop
            // would not end.
            if (naturalTriangles(glyph) == before)
                return fail(error, where, "too few triangles and no outline edge to split");
        }
        BuiltGlyph out{glyph.code, nextVertex, {}, {}};
        std::vector<PlanePoint> design2d; // the glyph's points in design units, in table order
        for (const Piece& piece : glyph.pieces) {
            const int first = static_cast<int>(design2d.size());
            // Contours are lists of indexes into design2d, which all pieces of the glyph share, so
            // a later piece's indexes start after the points of the earlier ones.
            std::vector<std::vector<int>> contours;
            for (const auto& contour : piece.contours) {
                contours.emplace_back();
                for (const PlanePoint& p : contour) {
                    contours.back().push_back(static_cast<int>(design2d.size()));
                    design2d.push_back(p);
                }
            }
            std::vector<int> inner;
            for (const PlanePoint& p : piece.inner) {
                inner.push_back(static_cast<int>(design2d.size()));
                design2d.push_back(p);
            }
            std::vector<std::array<int, 3>> triangles;
            if (piece.rectangle) {
                // Corners in the order low-left, low-right, high-left, high-right; split along the
                // rising diagonal, clockwise: the upper-left triangle first unless told otherwise.
                const std::array<int, 3> upper = {first + 2, first + 3, first + 0};
                const std::array<int, 3> lower = {first + 0, first + 3, first + 1};
                triangles = piece.lowerFirst ? std::vector{lower, upper} : std::vector{upper, lower};
            } else {
                std::string why;
                // Inner points can be placed only once the triangles exist. If triangulation fails
                // the split is skipped, and why keeps the first reason.
                if (!TriangulatePiece(design2d, contours, triangles, why) ||
                    !splitAtInnerPoints(design2d, inner, triangles, why))
                    return fail(error, where, why);
            }
            // Until here indexes count from the glyph's own first point. Adding nextVertex makes
            // them indexes into the table of all glyphs: with 10 points before it, {0, 3, 1}
            // becomes {10, 13, 11}.
            for (const auto& t : triangles)
                out.triangles.push_back({t[0] + nextVertex, t[1] + nextVertex, t[2] + nextVertex});
        }
        // Design units to glyph units: scale, lift onto the baseline, slant, centre on x = 0.
        double minX = 1e30, maxX = -1e30;
        for (const PlanePoint& p : design2d) {
            // The slant uses the height after lifting, so y must come first. With unit 0.1,
            // baseline 1 and slant 0.2, the point (10,20) gets y = 1 + 2 = 3 and x = 1 + 0.6 =
            // 1.6.
            const double y = design.baseline + p.y * design.unit;
            const double x = p.x * design.unit + design.slant * y;
            out.points.push_back({x, y});
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
        }
        // Centring waits until the whole width is known: x from 1 to 4 is moved by 2.5 and runs
        // from -1.5 to 1.5.
        for (PlanePoint& p : out.points)
            p = {roundMicro(p.x - (minX + maxX) / 2), roundMicro(p.y)};
        // This moves on only after the last piece, since all triangles of one glyph are offset by
        // the same start.
        nextVertex += static_cast<int>(out.points.size());
        built.push_back(out);
    }
    // An outline change that alters the number of points must go together with a change of
    // GlyphVertexCount.
    if (nextVertex != GlyphVertexCount)
        return fail(error, path,
                    "the glyphs have " + std::to_string(nextVertex) + " points, not " +
                        std::to_string(GlyphVertexCount));
    return true;
}

bool GlyphSetFile(const std::vector<BuiltGlyph>& glyphs, std::string& file, std::string& error) {
    std::ostringstream out;
    out << "// The show's glyph set: outlines of data/glyphs/glyphs.txt in glyph units, triangulated.\n"
           "// Written by tools/glyphgen (qelv-glyphgen data); edit the outlines, not this file.\n"
           "#include \"data/GlyphSet.h\"\n\n"
           "// clang-format off\n"
           "const GlyphSetData GlyphSet = {\n    {\n";
    for (const BuiltGlyph& g : glyphs) {
        out << "        // " << describeCode(g.code) << ": points " << g.firstVertex << " to "
            << g.firstVertex + static_cast<int>(g.points.size()) - 1 << "\n";
        for (size_t i = 0; i < g.points.size(); ++i) {
            out << (i % 4 == 0 ? "        " : " ") << "{" << formatNumber(g.points[i].x) << ", "
                << formatNumber(g.points[i].y) << "},";
            if (i % 4 == 3 || i + 1 == g.points.size())
                out << "\n";
        }
    }
    out << "    },\n    {\n";
    // Points are written in the order of the glyphs, but the index stream runs by code, so the
    // glyphs are looked up through this map.
    std::map<int, const BuiltGlyph*> byCode;
    for (const BuiltGlyph& g : glyphs)
        byCode[g.code] = &g;
    int words = 0;
    // The loop header has no step: a gap moves code past its whole run, and a glyph moves it by
    // one.
    for (int code = GlyphFirstCode; code <= GlyphLastCode;) {
        const auto found = byCode.find(code);
        if (found == byCode.end()) {
            int last = code;
            while (last + 1 <= GlyphLastCode && byCode.find(last + 1) == byCode.end())
                ++last;
            out << "        // "
                << (last == code ? "code " + describeCode(code)
                                 : "codes " + describeCode(code) + " to " + describeCode(last))
                << ": no glyph\n        ";
            // Each code without a glyph still takes one word, a triangle count of 0, so the stream
            // keeps its place for every code. Rows hold 24 words, so a run of 30 codes gives rows
            // of 24 and 6.
            for (int c = code; c <= last; ++c)
                out << "0," << ((c - code) % 24 == 23 && c != last ? "\n        " : c == last ? "\n" : " ");
            words += last - code + 1;
            code = last + 1;
            continue;
        }
        const BuiltGlyph& g = *found->second;
        out << "        // " << describeCode(code) << ": " << g.triangles.size() << " triangles\n        "
            << g.triangles.size() << ",\n";
        for (size_t i = 0; i < g.triangles.size(); ++i) {
            const auto& t = g.triangles[i];
            out << (i % 6 == 0 ? "        " : "  ") << t[0] << ", " << t[1] << ", " << t[2] << ",";
            if (i % 6 == 5 || i + 1 == g.triangles.size())
                out << "\n";
        }
        // A glyph takes its count word and three indexes per triangle, so 2 triangles make 7
        // words. A reader can step from code to code by these counts.
        words += 1 + 3 * static_cast<int>(g.triangles.size());
        ++code;
    }
    out << "    },\n};\n// clang-format on\n";
    // The total is checked before file is assigned, so a failure leaves the caller's text as it
    // was.
    if (words != GlyphIndexWordCount)
        return fail(error, "glyph set",
                    "the index stream has " + std::to_string(words) + " words, not " +
                        std::to_string(GlyphIndexWordCount));
    file = out.str();
    return true;
}
