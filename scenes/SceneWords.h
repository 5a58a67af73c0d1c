// SceneWords: a line of flat, translucent, slanted letters: still, waving in height and depth, or
// scrolling left through a window of glyph cells that steps along its text one character at a time.
#pragma once

#include <cstdint>

#include "runtime/ShowTypes.h"
#include "scenes/Color4.h"

// One word entry's parameters and run-time state. Records that share a window share its contents.
struct WordParams {
    const char* text;      // the tape the line shows, NUL-terminated
    uint8_t glyphCount;    // n, the number of glyph cells drawn
    float phaseRate;       // radians added to the wave phase per second
    float waveFrequency;   // radians of wave per eye unit of x
    float waveHeight;      // wave amplitude in y, eye units
    float waveDepth;       // wave amplitude in z, eye units
    float scrollSpeed;     // glyph cells per second scrolled to the left
    float spacing;         // eye units between neighbouring cells (the glyphs' scale does not apply)
    float scale;           // glyph units to eye units, on all three axes
    int32_t tapeLength;    // characters of the text plus its NUL; set by init
    char* window;          // the n character codes drawn, cell by cell
    float offset;          // x of cell 0, eye units; starts at 0
    double lastSeconds;    // seconds of show time of the record's previous frame; starts at 0
    float phase;           // wave phase, radians; starts at 0
    int32_t position;      // tape index of the character in cell 0, before wrapping; starts at 0
    float cameraRotationX; // degrees, applied in the projection, about x first
    float cameraRotationY; // degrees, about y
    float cameraRotationZ; // degrees, about z
    float cameraOffsetX;   // translation applied in the projection after the rotations, eye units
    float cameraOffsetY;   // eye units
    float cameraOffsetZ;   // eye units
    const Color4* color;   // colour of the line, each part 0..1; parts above 1 are clamped when drawn
    uint8_t depthTest;     // nonzero: depth test on
};

// Display-list names of the glyphs by character code; 0 means no glyph. Every init builds the
// table anew from the glyph set; the lists of earlier builds stay allocated, unused.
extern uint32_t GlyphTable[256];

// window[i] = text[(position + i) mod tape length] for i from 0 to n - 1; the text's NUL is a cell.
void refillWindow(int32_t position, int32_t n, char* window, const WordParams& params);

extern const SceneKind SceneWords;
