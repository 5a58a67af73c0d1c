// The show's texts' generator: reads data/texts/texts.txt (one LABEL "text" a line) and writes
// data/ShowTexts.cpp, refusing a character the glyph set cannot draw.
#pragma once

#include "tools/glyphgen/GlyphSetBuilder.h"

#include <string>
#include <vector>

struct ShowText {
    std::string label; // the array is named Text<label>
    std::string value;
};

// Reads the texts; false with "FILE:LINE: what" in error.
bool ReadShowTexts(const std::string& path, std::vector<ShowText>& texts, std::string& error);

// The text of data/ShowTexts.cpp; false with "LABEL: what" when a text holds a character without a
// glyph.
bool ShowTextsFile(const std::vector<ShowText>& texts, const std::vector<BuiltGlyph>& glyphs,
                   std::string& file, std::string& error);
