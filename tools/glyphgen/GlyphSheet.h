// A picture of the glyph set for a person to look at: every glyph filled into a grid of cells, 64
// pixels a glyph unit, white on black, with each cell's baseline drawn faintly.
#pragma once

#include "tools/glyphgen/GlyphSetBuilder.h"

#include <string>
#include <vector>

// The picture as a binary grey-scale PGM file.
std::string GlyphSheetPicture(const std::vector<BuiltGlyph>& glyphs);
