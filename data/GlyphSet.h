// The show's glyph set: flat letters for the word scene, as one vertex table shared by all glyphs
// followed directly by an index stream of one triangle record per character code 33 to 255.
// Written by tools/glyphgen from data/glyphs/glyphs.txt.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int GlyphVertexCount    = 418;  // points in the vertex table
inline constexpr int GlyphIndexWordCount = 1339; // 16-bit words in the index stream
inline constexpr int GlyphFirstCode      = 33;   // code of the first record ("!")
inline constexpr int GlyphLastCode       = 255;  // code of the last record

// A record is one word T (the triangle count) followed by 3T vertex-table indices; T = 0 means no
// glyph. Glyph units: baseline at y = 0, letter tops at y = 1.594, each glyph centred on x = 0.
struct GlyphSetData {
    float vertices[GlyphVertexCount][2];       // x, y in glyph units
    uint16_t indexStream[GlyphIndexWordCount]; // records for codes 33..255, back to back
};

static_assert(offsetof(GlyphSetData, indexStream) == GlyphVertexCount * 2 * sizeof(float),
              "the index stream follows the vertex table directly");

extern const GlyphSetData GlyphSet;
