// The seventeen word records: still words with their dark shadow twins, four waving words, one
// scrolling phrase drawn five times as an echo, and two long scrolling lines.
#include "data/ShowRecords.h"
#include "data/ShowTexts.h"

namespace {

// Colours of the lines (red, green, blue, alpha).
// clang-format off
const Color4 colorA = {0.78f, 0.533f, 0.585f, 0.7f};  // still words
const Color4 colorS = {0.0f,  0.0f,   0.0f,   0.7f};  // their shadows
const Color4 colorB = {0.455f, 0.39f, 0.845f, 1.0f};  // waving words
const Color4 colorC = {1.04f, 0.91f,  0.975f, 1.0f};  // the echo's bright copy; red clamps to 1
const Color4 colorD = {0.8f,  0.7f,   0.75f,  0.4f};  // the echo's faint copies
const Color4 colorE = {0.91f, 0.78f,  0.26f,  0.9f};  // the long scrollers
// clang-format on

// Windows of the scrolling lines, all zero at start: one for the echo's five copies, one for the
// two long lines (the second starts with what the first left).
char echoWindow[12];
char longWindow[56];

} // namespace

// Fields: text, n, phase rate, wave frequency, height, depth, scroll speed, spacing, scale, tape
// length (init), window, offset, last seconds, phase, position, camera rotation x y z (degrees),
// camera offset x y z, colour, depth test. Still records draw straight from their text.
// clang-format off
WordParams Words1  = {TextT1,   2, 0,   0.1f, 0,     0,    0,    3.2f, 1.5f, 0, TextT1,     0, 0, 0, 0, 0,   0,  0, -12,    4,     0,    &colorA, 1};
WordParams Words2  = {TextT1,   2, 0,   0.1f, 0,     0,    0,    3.2f, 1.5f, 0, TextT1,     0, 0, 0, 0, 0,   0,  0, -11.8f, 4.1f, -0.2f, &colorS, 1};
WordParams Words3  = {TextT2,   8, 0,   0.1f, 0,     0,    0,    3.2f, 1.5f, 0, TextT2,     0, 0, 0, 0, 0,   0,  0, -12,   -1,     0,    &colorA, 1};
WordParams Words4  = {TextT2,   8, 0,   0.1f, 0,     0,    0,    3.2f, 1.5f, 0, TextT2,     0, 0, 0, 0, 0,   0,  0, -11.8f, -1.1f, -0.2f, &colorS, 1};
WordParams Words5  = {TextT3,   5, 0,   0.1f, 0,     0,    0,    3.2f, 1.5f, 0, TextT3,     0, 0, 0, 0, 0,   0,  0, -12,   -4.5f,  0,    &colorA, 1};
WordParams Words6  = {TextT3,   5, 0,   0.1f, 0,     0,    0,    3.2f, 1.5f, 0, TextT3,     0, 0, 0, 0, 0,   0,  0, -11.8f, -4.6f, -0.2f, &colorS, 1};
WordParams Words7  = {TextT4,   5, 7.5f, 0.7f, 0.1f, 0,    0,    1.6f, 0.8f, 0, TextT4,     0, 0, 0, 0, 0,   0,  0, -12,    5,     0,    &colorB, 1};
WordParams Words8  = {TextT5,   4, 9,   1.2f, 0.3f,  0,    0,    1.5f, 0.8f, 0, TextT5,     0, 0, 0, 0, 0,   0,  0, -11,   -1,     0,    &colorB, 1};
WordParams Words9  = {TextT6,   7, 6,   0.6f, 0.12f, 1,    0,    1.7f, 0.8f, 0, TextT6,     0, 0, 0, 0, 0,   0,  0, -4,    -7.75f,  0,    &colorB, 1};
WordParams Words10 = {TextT7,   5, 6,   1.3f, 0.2f,  0.4f, 0,    1.6f, 0.8f, 0, TextT7,     0, 0, 0, 0, 0,   0,  0,  5,     6,     0,    &colorB, 1};
WordParams Words11 = {TextT8,  12, 0,   0,    0,     0,    13,   3.5f, 2,    0, echoWindow, 0, 0, 0, 0, 0,   0,  0, -16,   -1,     0,    &colorC, 1};
WordParams Words12 = {TextT8,  12, 0,   0,    0,     0,    13,   3.5f, 2,    0, echoWindow, 0, 0, 0, 0, 0,   0,  0, -16,    0,     2,    &colorD, 0};
WordParams Words13 = {TextT8,  12, 0,   0,    0,     0,    13,   3.5f, 2,    0, echoWindow, 0, 0, 0, 0, 0,   0,  0, -16,   -1,     4,    &colorD, 0};
WordParams Words14 = {TextT8,  12, 0,   0,    0,     0,    13,   3.5f, 2,    0, echoWindow, 0, 0, 0, 0, 0,   0,  0, -16,    0,     6,    &colorD, 0};
WordParams Words15 = {TextT8,  12, 0,   0,    0,     0,    13,   3.5f, 2,    0, echoWindow, 0, 0, 0, 0, 0,   0,  0, -16,   -1,     9,    &colorD, 0};
WordParams Words16 = {TextT9,  56, 6,   0.2f, 1.8f,  0.3f, 4.1f, 3.2f, 1.5f, 0, longWindow, 0, 0, 0, 0, -10, -26, 7, -50,    0,     0,    &colorE, 0};
WordParams Words17 = {TextT10, 56, 9,   0.1f, 1.2f,  0.3f, 3.7f, 3.2f, 1.5f, 0, longWindow, 0, 0, 0, 0, -10,  26, 7, -50,   -2,     0,    &colorE, 0};
// clang-format on
