// The overlay's small font: every printable ASCII character in a cell of 5 x 7 dots (drawn with a
// dot's gap after each cell and two rows' gap between lines).
#pragma once

#include <cstdint>

inline constexpr int32_t OverlayFontWidth  = 5; // dots of a cell
inline constexpr int32_t OverlayFontHeight = 7;

// True when the dot at column (0 left) and row (0 top) of the character's cell is lit; false for
// any character outside printable ASCII.
bool OverlayGlyphLit(char code, int32_t column, int32_t row);
