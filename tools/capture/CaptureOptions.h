// The capture tool's command line: frame rate, picture size and samples, outputs and the stretch of
// the show to render, and the checks of its positions against the song that plays.
#pragma once

#include "music/ModulePlayer.h"
#include "music/SongPos.h"
#include "tools/common/CommandLine.h"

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
    std::string song;      // --song FILE: a song image to play instead of the built-in one
    std::string show;      // --show DIR: a show source (data/show) to draw instead of the built-in script
    int32_t width   = 640; // --size WxH: the picture's size, pixels (4:3)
    int32_t height  = 480;
    int32_t samples = 0; // --samples N: samples a pixel; 0 when not given (see CaptureSamples)
};

// The samples the picture is drawn with: as given, else 4 for a picture of another size than
// 640x480 (the driver may offer fewer), else 1.
int32_t CaptureSamples(const CaptureOptions& options);

// Where the capture starts, as the show does.
inline constexpr SongPos CaptureStart = {1, 0};

// What --help prints: every option with its default.
const char* CaptureUsage();
// Reads the options from line, keeping any mistake in it. With no output option the whole show
// goes to qelv.mp4.
void ParseCaptureOptions(CommandLine& line, CaptureOptions& options);
// Checks --at and --to against the loaded song: each names an order of its list and a row of that
// order's pattern. Keeps a mistake in line when one does not.
void CheckCapturePositions(CommandLine& line, const CaptureOptions& options, const ModuleHeader& song);
