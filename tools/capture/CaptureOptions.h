// The capture tool's command line: frame rate, outputs and the stretch of the show to render.
#pragma once

#include "runtime/ShowTypes.h"

#include <string>

struct CaptureOptions {
    int32_t fps  = 60;    // video frames a second
    bool atGiven = false; // --at: the position whose first frame --png writes
    SongPos at   = {0, 0};
    std::string png;       // --png FILE
    std::string framesDir; // --frames DIR: every frame as DIR/frame-NNNNN.png
    std::string video;     // --video FILE.mp4
    std::string wav;       // --wav FILE.wav
    bool toGiven = false;  // --to: stop at this position
    SongPos to   = {0, 0};
    std::string song; // --song FILE: a song image to play instead of the built-in one
};

// Parses argv; on a mistake returns false with a message in error. With no output option the
// whole show goes to qelv.mp4.
bool ParseCaptureOptions(int argc, const char* const* argv, CaptureOptions* options, std::string* error);
// Parses "ORDER:ROW" (decimal, 0..255 each).
bool ParseSongPos(const char* text, SongPos* position);
// The usage text.
const char* CaptureUsage();
