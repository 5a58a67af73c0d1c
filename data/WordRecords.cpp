// The word records: still lines, waving lines and lines scrolling through shared windows.
// Written by qelv-show (tools/show) from data/show/words.txt; edit the source, not this file.
#include "data/ShowRecords.h"
#include "data/ShowTexts.h"
#include "geometry/Point3.h"

namespace {

// The lines' colours.
// clang-format off
//                                  red      green   blue    alpha
constexpr Color4 StillColour      = {0.78f,  0.533f, 0.585f, 0.7f};
constexpr Color4 ShadowColour     = {0,      0,      0,      0.7f};
constexpr Color4 WaveColour       = {0.455f, 0.39f,  0.845f, 1};
constexpr Color4 EchoBrightColour = {1.04f,  0.91f,  0.975f, 1};
constexpr Color4 EchoFaintColour  = {0.8f,   0.7f,   0.75f,  0.4f};
constexpr Color4 ScrollColour     = {0.91f,  0.78f,  0.26f,  0.9f};
// clang-format on

// The windows of the scrolling lines, all zero at start; the records naming one share it.
char echoWindow[12];
char longWindow[56];

// One record from its table row; the run state (tape length, offset, last seconds, phase and
// position) starts at 0 and init sets the tape length.
constexpr WordParams wordRecord(char* text, uint8_t glyphCount, float phaseRate, float waveFrequency,
                                float waveHeight, float waveDepth, float scrollSpeed, float spacing,
                                float scale, char* window, Point3 cameraRotation, Point3 cameraOffset,
                                const Color4* color, uint8_t depthTest) {
    WordParams p      = {};
    p.text            = text;
    p.glyphCount      = glyphCount;
    p.phaseRate       = phaseRate;
    p.waveFrequency   = waveFrequency;
    p.waveHeight      = waveHeight;
    p.waveDepth       = waveDepth;
    p.scrollSpeed     = scrollSpeed;
    p.spacing         = spacing;
    p.scale           = scale;
    p.window          = window;
    p.cameraRotationX = cameraRotation.x;
    p.cameraRotationY = cameraRotation.y;
    p.cameraRotationZ = cameraRotation.z;
    p.cameraOffsetX   = cameraOffset.x;
    p.cameraOffsetY   = cameraOffset.y;
    p.cameraOffsetZ   = cameraOffset.z;
    p.color           = color;
    p.depthTest       = depthTest;
    return p;
}

} // namespace

// clang-format off
//                   text                cells phase freq  height depth scroll space scale window      camera rotation camera offset           colour             depth
WordParams Words1  = wordRecord(TextT1,  2,    0,    0.1f, 0,     0,    0,     3.2f, 1.5f, TextT1,     {0, 0, 0},      {-12, 4, 0},            &StillColour,      1);
WordParams Words2  = wordRecord(TextT1,  2,    0,    0.1f, 0,     0,    0,     3.2f, 1.5f, TextT1,     {0, 0, 0},      {-11.8f, 4.1f, -0.2f},  &ShadowColour,     1);
WordParams Words3  = wordRecord(TextT2,  8,    0,    0.1f, 0,     0,    0,     3.2f, 1.5f, TextT2,     {0, 0, 0},      {-12, -1, 0},           &StillColour,      1);
WordParams Words4  = wordRecord(TextT2,  8,    0,    0.1f, 0,     0,    0,     3.2f, 1.5f, TextT2,     {0, 0, 0},      {-11.8f, -1.1f, -0.2f}, &ShadowColour,     1);
WordParams Words5  = wordRecord(TextT3,  5,    0,    0.1f, 0,     0,    0,     3.2f, 1.5f, TextT3,     {0, 0, 0},      {-12, -4.5f, 0},        &StillColour,      1);
WordParams Words6  = wordRecord(TextT3,  5,    0,    0.1f, 0,     0,    0,     3.2f, 1.5f, TextT3,     {0, 0, 0},      {-11.8f, -4.6f, -0.2f}, &ShadowColour,     1);
WordParams Words7  = wordRecord(TextT4,  5,    7.5f, 0.7f, 0.1f,  0,    0,     1.6f, 0.8f, TextT4,     {0, 0, 0},      {-12, 5, 0},            &WaveColour,       1);
WordParams Words8  = wordRecord(TextT5,  4,    9,    1.2f, 0.3f,  0,    0,     1.5f, 0.8f, TextT5,     {0, 0, 0},      {-11, -1, 0},           &WaveColour,       1);
WordParams Words9  = wordRecord(TextT6,  7,    6,    0.6f, 0.12f, 1,    0,     1.7f, 0.8f, TextT6,     {0, 0, 0},      {-4, -7.75f, 0},        &WaveColour,       1);
WordParams Words10 = wordRecord(TextT7,  5,    6,    1.3f, 0.2f,  0.4f, 0,     1.6f, 0.8f, TextT7,     {0, 0, 0},      {5, 6, 0},              &WaveColour,       1);
WordParams Words11 = wordRecord(TextT8,  12,   0,    0,    0,     0,    13,    3.5f, 2,    echoWindow, {0, 0, 0},      {-16, -1, 0},           &EchoBrightColour, 1);
WordParams Words12 = wordRecord(TextT8,  12,   0,    0,    0,     0,    13,    3.5f, 2,    echoWindow, {0, 0, 0},      {-16, 0, 2},            &EchoFaintColour,  0);
WordParams Words13 = wordRecord(TextT8,  12,   0,    0,    0,     0,    13,    3.5f, 2,    echoWindow, {0, 0, 0},      {-16, -1, 4},           &EchoFaintColour,  0);
WordParams Words14 = wordRecord(TextT8,  12,   0,    0,    0,     0,    13,    3.5f, 2,    echoWindow, {0, 0, 0},      {-16, 0, 6},            &EchoFaintColour,  0);
WordParams Words15 = wordRecord(TextT8,  12,   0,    0,    0,     0,    13,    3.5f, 2,    echoWindow, {0, 0, 0},      {-16, -1, 9},           &EchoFaintColour,  0);
WordParams Words16 = wordRecord(TextT9,  56,   6,    0.2f, 1.8f,  0.3f, 4.1f,  3.2f, 1.5f, longWindow, {-10, -26, 7},  {-50, 0, 0},            &ScrollColour,     0);
WordParams Words17 = wordRecord(TextT10, 56,   9,    0.1f, 1.2f,  0.3f, 3.7f,  3.2f, 1.5f, longWindow, {-10, 26, 7},   {-50, -2, 0},           &ScrollColour,     0);
// clang-format on
