// The glyph set's generator: reads the outlines of data/glyphs/glyphs.txt, triangulates each glyph
// to its given triangle count and writes data/GlyphSet.cpp. Call ReadGlyphDesign, then BuildGlyphs,
// then GlyphSetFile; each returns false with "FILE:LINE: what" (or what is wrong) in error.
#pragma once

#include "tools/glyphgen/Triangulate.h"

#include <array>
#include <sstream>
#include <string>
#include <vector>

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

struct GlyphDesign {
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

// The lines of a source file, each with "PATH:LINE" for its messages; false with "PATH: cannot be
// read (WHY)" and the like.
struct GlyphSourceLine {
    std::string text;
    std::string where;
    int number = 0; // from 1
};
bool ReadGlyphSourceLines(const std::string& path, std::vector<GlyphSourceLine>& lines, std::string& error);

// Reads the lines "unit|baseline|slant N", "glyph CHARACTER TRIANGLES" and the contours of each
// glyph after it ("outline|hole|inner X,Y...", "rect X,Y X,Y [lower-first]").
bool ReadGlyphDesign(const std::string& path, GlyphDesign& design, std::string& error);

// Brings every glyph to its triangle count, triangulates it and moves it into glyph units; path
// names the source in messages.
bool BuildGlyphs(const std::string& path, GlyphDesign design, std::vector<BuiltGlyph>& built,
                 std::string& error);

// The text of data/GlyphSet.cpp for the built glyphs.
bool GlyphSetFile(const std::vector<BuiltGlyph>& glyphs, std::string& file, std::string& error);
