// qelv-glyphgen: builds the word scene's glyph set from its outlines (data/glyphs/glyphs.txt) and the
// show's texts from data/texts/texts.txt, and writes the embedded files data/GlyphSet.cpp and
// data/ShowTexts.cpp. --check proves the committed files equal what it writes; --sheet draws every
// glyph into a grey-scale picture (PGM) for a person to look at.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/GlyphSet.h"
#include "tools/common/CommandLine.h"
#include "tools/common/ToolFiles.h"
#include "tools/glyphgen/Triangulate.h"

namespace {

// One closed piece of a glyph: an outline with holes, or a rectangle split along a fixed diagonal.
struct Piece {
    bool rectangle  = false;
    bool lowerFirst = false;                       // rectangle only: its lower-right triangle comes first
    std::vector<std::vector<PlanePoint>> contours; // outline first, then holes (design units)
    std::vector<PlanePoint> inner;                 // points inside the piece, each splitting a triangle
};

struct GlyphSource {
    unsigned char code = 0;
    int triangleCount  = 0; // the count the glyph must have; long edges are split to reach it
    std::vector<Piece> pieces;
    int line = 0;
};

struct Design {
    double unit     = 0; // glyph units per design unit
    double baseline = 0; // glyph y of design row 0
    double slant    = 0; // glyph x moved per glyph unit of height
    std::vector<GlyphSource> glyphs;
};

// A glyph as it goes into the set: its points in glyph units and its triangles (set-wide indices).
struct BuiltGlyph {
    unsigned char code;
    int firstVertex;
    std::vector<PlanePoint> points;
    std::vector<std::array<int, 3>> triangles;
};

struct Text {
    std::string label;
    std::string value;
};

bool fail(const std::string& where, const std::string& why) {
    std::fprintf(stderr, "qelv-glyphgen: %s: %s\n", where.c_str(), why.c_str());
    return false;
}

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
    char* end      = nullptr;
    const auto x   = std::strtod(token.c_str(), &end);
    const bool okX = end == token.c_str() + comma;
    const auto y   = std::strtod(token.c_str() + comma + 1, &end);
    if (!okX || *end != '\0')
        return false;
    p = {x, y};
    return true;
}

// The file's text in a stream, or false with the reason said.
bool openSource(const std::string& path, std::istringstream& in) {
    std::string text, error;
    if (!ReadInputFile(path, text, error)) {
        std::fprintf(stderr, "qelv-glyphgen: %s\n", error.c_str());
        return false;
    }
    in.str(text);
    return true;
}

bool readDesign(const std::string& path, Design& design) {
    std::istringstream in;
    if (!openSource(path, in))
        return false;
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string where = path + ":" + std::to_string(lineNo);
        std::istringstream line(stripComment(raw));
        std::string word;
        if (!(line >> word))
            continue;
        if (word == "unit" || word == "baseline" || word == "slant") {
            double value = 0;
            if (!(line >> value))
                return fail(where, "expected a number");
            (word == "unit" ? design.unit : word == "baseline" ? design.baseline : design.slant) = value;
        } else if (word == "glyph") {
            std::string code;
            GlyphSource glyph;
            if (!(line >> code >> glyph.triangleCount) || code.size() != 1)
                return fail(where, "expected: glyph CHARACTER TRIANGLES");
            glyph.code = static_cast<unsigned char>(code[0]);
            glyph.line = lineNo;
            design.glyphs.push_back(glyph);
        } else if (word == "outline" || word == "hole" || word == "rect" || word == "inner") {
            if (design.glyphs.empty())
                return fail(where, "a contour before the first glyph");
            std::vector<PlanePoint> contour;
            std::string token;
            bool lowerFirst = false;
            while (line >> token) {
                if (word == "rect" && token == "lower-first") {
                    lowerFirst = true;
                    continue;
                }
                PlanePoint p{};
                if (!parsePoint(token, p))
                    return fail(where, "bad point '" + token + "' (expected X,Y)");
                contour.push_back(p);
            }
            std::vector<Piece>& pieces = design.glyphs.back().pieces;
            if (word == "rect") {
                if (contour.size() != 2)
                    return fail(where, "rect takes two corners");
                const PlanePoint lo = contour[0], hi = contour[1];
                Piece piece;
                piece.rectangle  = true;
                piece.lowerFirst = lowerFirst;
                piece.contours   = {{lo, {hi.x, lo.y}, {lo.x, hi.y}, hi}};
                pieces.push_back(piece);
            } else if (word == "outline") {
                if (contour.size() < 3)
                    return fail(where, "an outline needs three points");
                pieces.push_back(Piece{false, false, {contour}, {}});
            } else if (word == "hole") {
                if (pieces.empty() || pieces.back().rectangle || contour.size() < 3)
                    return fail(where, "a hole needs three points and an outline before it");
                pieces.back().contours.push_back(contour);
            } else {
                if (pieces.empty() || pieces.back().rectangle || contour.empty())
                    return fail(where, "inner points need an outline before them");
                pieces.back().inner.insert(pieces.back().inner.end(), contour.begin(), contour.end());
            }
        } else {
            return fail(where, "unknown word '" + word + "'");
        }
    }
    if (design.unit <= 0)
        return fail(path, "no unit given");
    return true;
}

// Splits the longest edge of the glyph's outlines and holes at its middle, once.
void splitLongestEdge(GlyphSource& glyph) {
    double longest                 = -1;
    std::vector<PlanePoint>* where = nullptr;
    size_t at                      = 0;
    for (Piece& piece : glyph.pieces) {
        if (piece.rectangle)
            continue;
        for (std::vector<PlanePoint>& contour : piece.contours)
            for (size_t i = 0; i < contour.size(); ++i) {
                const PlanePoint a = contour[i], b = contour[(i + 1) % contour.size()];
                const double length = std::hypot(b.x - a.x, b.y - a.y);
                if (length > longest + 1e-9) {
                    longest = length;
                    where   = &contour;
                    at      = i;
                }
            }
    }
    if (where == nullptr)
        return;
    const PlanePoint a = (*where)[at], b = (*where)[(at + 1) % where->size()];
    where->insert(where->begin() + static_cast<long>(at) + 1, PlanePoint{(a.x + b.x) / 2, (a.y + b.y) / 2});
}

int naturalTriangles(const GlyphSource& glyph) {
    int count = 0;
    for (const Piece& piece : glyph.pieces) {
        int points = 0;
        for (const auto& contour : piece.contours)
            points += static_cast<int>(contour.size());
        count += points + 2 * static_cast<int>(piece.contours.size() - 1) - 2 +
                 2 * static_cast<int>(piece.inner.size());
    }
    return count;
}

// Splits the triangle that holds each inner point strictly inside into three round that point,
// keeping the turning sense; a point on an edge or outside the piece is an error.
bool splitAtInnerPoints(const std::vector<PlanePoint>& points, const std::vector<int>& inner,
                        std::vector<std::array<int, 3>>& triangles, std::string& error) {
    for (const int p : inner) {
        bool placed = false;
        for (size_t t = 0; t < triangles.size() && !placed; ++t) {
            const auto [a, b, c] = triangles[t];
            const double sense   = doubledArea(points[a], points[b], points[c]) < 0 ? -1 : 1;
            if (sense * doubledArea(points[a], points[b], points[p]) > 1e-6 &&
                sense * doubledArea(points[b], points[c], points[p]) > 1e-6 &&
                sense * doubledArea(points[c], points[a], points[p]) > 1e-6) {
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
    const double r = std::round(v * 1e6) / 1e6;
    return r == 0 ? 0 : r;
}

bool buildGlyphs(const std::string& path, Design design, std::vector<BuiltGlyph>& built) {
    int nextVertex = 0;
    std::map<unsigned char, bool> seen;
    for (GlyphSource& glyph : design.glyphs) {
        const std::string where = path + ":" + std::to_string(glyph.line) + " (" + char(glyph.code) + ")";
        if (glyph.code < GlyphFirstCode || seen[glyph.code])
            return fail(where, "code out of range or given twice");
        seen[glyph.code] = true;
        if (naturalTriangles(glyph) > glyph.triangleCount)
            return fail(where, "the outlines give " + std::to_string(naturalTriangles(glyph)) +
                                   " triangles, more than " + std::to_string(glyph.triangleCount));
        while (naturalTriangles(glyph) < glyph.triangleCount) {
            const int before = naturalTriangles(glyph);
            splitLongestEdge(glyph);
            if (naturalTriangles(glyph) == before)
                return fail(where, "too few triangles and no outline edge to split");
        }
        BuiltGlyph out{glyph.code, nextVertex, {}, {}};
        std::vector<PlanePoint> design2d; // the glyph's points in design units, in table order
        for (const Piece& piece : glyph.pieces) {
            const int first = static_cast<int>(design2d.size());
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
                std::string error;
                if (!triangulatePiece(design2d, contours, triangles, error) ||
                    !splitAtInnerPoints(design2d, inner, triangles, error))
                    return fail(where, error);
            }
            for (const auto& t : triangles)
                out.triangles.push_back({t[0] + nextVertex, t[1] + nextVertex, t[2] + nextVertex});
        }
        // Design units to glyph units: scale, lift onto the baseline, slant, centre on x = 0.
        double minX = 1e30, maxX = -1e30;
        for (const PlanePoint& p : design2d) {
            const double y = design.baseline + p.y * design.unit;
            const double x = p.x * design.unit + design.slant * y;
            out.points.push_back({x, y});
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
        }
        for (PlanePoint& p : out.points)
            p = {roundMicro(p.x - (minX + maxX) / 2), roundMicro(p.y)};
        nextVertex += static_cast<int>(out.points.size());
        built.push_back(out);
    }
    if (nextVertex != GlyphVertexCount)
        return fail(path, "the glyphs have " + std::to_string(nextVertex) + " points, not " +
                              std::to_string(GlyphVertexCount));
    return true;
}

std::string formatNumber(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6ff", v);
    return buffer;
}

std::string describeCode(int code) {
    if (code > 32 && code < 127 && code != '"' && code != '\\')
        return std::string("\"") + char(code) + "\" (" + std::to_string(code) + ")";
    return std::to_string(code);
}

bool glyphSetFile(const std::vector<BuiltGlyph>& glyphs, std::string& file) {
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
    std::map<int, const BuiltGlyph*> byCode;
    for (const BuiltGlyph& g : glyphs)
        byCode[g.code] = &g;
    int words = 0;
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
        words += 1 + 3 * static_cast<int>(g.triangles.size());
        ++code;
    }
    out << "    },\n};\n// clang-format on\n";
    if (words != GlyphIndexWordCount)
        return fail("glyph set", "the index stream has " + std::to_string(words) + " words, not " +
                                     std::to_string(GlyphIndexWordCount));
    file = out.str();
    return true;
}

bool readTexts(const std::string& path, std::vector<Text>& texts) {
    std::istringstream in;
    if (!openSource(path, in))
        return false;
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string where = path + ":" + std::to_string(lineNo);
        if (raw.empty() || raw[0] == '#')
            continue;
        const size_t open = raw.find('"'), close = raw.rfind('"');
        if (open == std::string::npos || close == open)
            return fail(where, "expected: LABEL \"text\"");
        std::istringstream label(raw.substr(0, open));
        Text text;
        if (!(label >> text.label))
            return fail(where, "no label");
        text.value = raw.substr(open + 1, close - open - 1);
        texts.push_back(text);
    }
    return true;
}

bool showTextsFile(const std::vector<Text>& texts, const std::vector<BuiltGlyph>& glyphs, std::string& file) {
    std::map<unsigned char, bool> drawable;
    for (const BuiltGlyph& g : glyphs)
        drawable[g.code] = true;
    std::ostringstream out;
    out << "// The show's texts, as data/texts/texts.txt gives them; each is a writable NUL-terminated "
           "tape.\n"
           "// Written by tools/glyphgen (qelv-glyphgen data); edit the source, not this file.\n"
           "#include \"data/ShowTexts.h\"\n\n"
           "// clang-format off\n";
    for (const Text& t : texts) {
        for (char c : t.value)
            if (c != ' ' && !drawable[static_cast<unsigned char>(c)])
                return fail(t.label, std::string("the character '") + c + "' has no glyph");
        out << "char Text" << t.label << "[] = \"" << t.value << "\"; // " << t.value.size()
            << " characters\n";
    }
    out << "// clang-format on\n";
    file = out.str();
    return true;
}

bool build(const std::string& dataDir, std::vector<BuiltGlyph>& glyphs, std::string& glyphFile,
           std::string& textFile) {
    Design design;
    std::vector<Text> texts;
    const std::string glyphPath = dataDir + "/glyphs/glyphs.txt";
    return readDesign(glyphPath, design) && buildGlyphs(glyphPath, design, glyphs) &&
           glyphSetFile(glyphs, glyphFile) && readTexts(dataDir + "/texts/texts.txt", texts) &&
           showTextsFile(texts, glyphs, textFile);
}

bool writeFile(const std::string& path, const std::string& content) {
    std::string error;
    if (!WriteOutputFile(path, content, error)) {
        std::fprintf(stderr, "qelv-glyphgen: %s\n", error.c_str());
        return false;
    }
    return true;
}

// True when the committed file equals what its source gives; says so when it differs.
bool sameAsCommitted(const std::string& path, const std::string& content, const char* source) {
    std::string committed, error;
    if (!ReadInputFile(path, committed, error)) {
        std::fprintf(stderr, "qelv-glyphgen: %s\n", error.c_str());
        return false;
    }
    if (committed != content)
        std::printf("%s differs from what %s gives\n", path.c_str(), source);
    return committed == content;
}

// Fills every glyph into a grid of cells, 64 pixels a glyph unit, white on black.
bool writeSheet(const std::vector<BuiltGlyph>& glyphs, const std::string& path) {
    constexpr int cellW = 210, cellH = 140, columns = 6, scale = 64;
    const int rows   = (static_cast<int>(glyphs.size()) + columns - 1) / columns;
    const int width  = cellW * columns;
    const int height = cellH * rows;
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height), 0);
    for (size_t g = 0; g < glyphs.size(); ++g) {
        const double originX = cellW * static_cast<double>(g % columns) + cellW / 2.0;
        const double originY = cellH * static_cast<double>(g / columns) + cellH - 25.0;
        for (const auto& t : glyphs[g].triangles) {
            PlanePoint v[3];
            for (int k = 0; k < 3; ++k) {
                const PlanePoint p = glyphs[g].points[static_cast<size_t>(t[k] - glyphs[g].firstVertex)];
                v[k]               = {originX + p.x * scale, originY - p.y * scale};
            }
            const int x0      = static_cast<int>(std::floor(std::min({v[0].x, v[1].x, v[2].x})));
            const int x1      = static_cast<int>(std::ceil(std::max({v[0].x, v[1].x, v[2].x})));
            const int y0      = static_cast<int>(std::floor(std::min({v[0].y, v[1].y, v[2].y})));
            const int y1      = static_cast<int>(std::ceil(std::max({v[0].y, v[1].y, v[2].y})));
            const double area = doubledArea(v[0], v[1], v[2]);
            for (int y = std::max(y0, 0); y <= std::min(y1, height - 1); ++y)
                for (int x = std::max(x0, 0); x <= std::min(x1, width - 1); ++x) {
                    const PlanePoint p = {x + 0.5, y + 0.5};
                    const double a = doubledArea(v[0], v[1], p) / area, b = doubledArea(v[1], v[2], p) / area,
                                 c = doubledArea(v[2], v[0], p) / area;
                    if (a >= 0 && b >= 0 && c >= 0)
                        pixels[static_cast<size_t>(y * width + x)] = static_cast<uint8_t>(
                            std::min(255, pixels[static_cast<size_t>(y * width + x)] + 200));
                }
        }
        // The baseline and the centre line of the cell, faintly.
        for (int x = 0; x < cellW; ++x)
            pixels[static_cast<size_t>(static_cast<int>(originY) * width + static_cast<int>(originX) -
                                       cellW / 2 + x)] |= 40;
    }
    std::string picture = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    picture.append(pixels.begin(), pixels.end());
    return writeFile(path, picture);
}

const char* const Usage =
    "usage: qelv-glyphgen DATA              write DATA/GlyphSet.cpp and DATA/ShowTexts.cpp\n"
    "       qelv-glyphgen --check DATA      prove both files equal what would be written\n"
    "       qelv-glyphgen --sheet DATA PGM  draw every glyph into a grey-scale picture\n"
    "DATA is the project's data folder, holding glyphs/glyphs.txt and texts/texts.txt.\n";

} // namespace

int main(int argc, char** argv) {
    bool check = false, sheet = false;
    std::vector<std::string> words;
    CommandLine line("qelv-glyphgen", Usage, argc, argv);
    while (line.next()) {
        if (line.is("--check"))
            check = line.flag();
        else if (line.is("--sheet"))
            sheet = line.flag();
        else if (line.positional() && words.size() < 2)
            words.push_back(line.word());
        else
            line.unknown();
    }
    if (!line.helpAsked() && !line.failed()) {
        if (check && sheet)
            line.fail("--check and --sheet do not go together");
        else if (words.empty())
            line.fail("the data folder DATA is missing");
        else if (sheet && words.size() < 2)
            line.fail("--sheet needs the picture to write (PGM) after DATA");
        else if (!sheet && words.size() > 1)
            line.fail("unexpected argument " + quoted(words[1]));
    }
    if (const int status = line.finish(); status >= 0)
        return status;
    const std::string& dataDir = words[0];
    std::vector<BuiltGlyph> glyphs;
    std::string glyphFile, textFile;
    if (!build(dataDir, glyphs, glyphFile, textFile))
        return 1;
    int triangles = 0;
    for (const BuiltGlyph& g : glyphs)
        triangles += static_cast<int>(g.triangles.size());
    const std::string glyphPath = dataDir + "/GlyphSet.cpp", textPath = dataDir + "/ShowTexts.cpp";
    if (sheet) {
        if (!writeSheet(glyphs, words[1]))
            return 1;
        std::printf("%s: %zu glyphs\n", words[1].c_str(), glyphs.size());
        return 0;
    }
    if (check) {
        const bool glyphsSame = sameAsCommitted(glyphPath, glyphFile, "its outlines");
        const bool textsSame  = sameAsCommitted(textPath, textFile, "its source");
        if (glyphsSame && textsSame)
            std::printf("%s and %s equal what their sources give\n", glyphPath.c_str(), textPath.c_str());
        return glyphsSame && textsSame ? 0 : 1;
    }
    if (!writeFile(glyphPath, glyphFile) || !writeFile(textPath, textFile))
        return 1;
    std::printf("wrote %s: %d points, %d index words, %zu glyphs, %d triangles\nwrote %s\n",
                glyphPath.c_str(), GlyphVertexCount, GlyphIndexWordCount, glyphs.size(), triangles,
                textPath.c_str());
    return 0;
}
